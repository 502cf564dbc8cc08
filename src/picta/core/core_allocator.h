// The allocator for pixel blocks, palettes, operation records and other large blocks.
#pragma once

#include <cstdint>

#include <picta/core/spin_lock.h>

// Requests of this many bytes or more fail, as they would in a 32-bit address space.
inline constexpr std::uint64_t kCoreLargestRequest = 4294967232ull;

// Alignments above this many bytes are refused: honouring one reserves as many bytes.
inline constexpr std::uint32_t kCoreLargestAlignment = 1u << 20;

// A block of at least size bytes whose address is a multiple of max(alignment, 16), an
// alignment that is no power of two being rounded up to the next one; or null after a
// Critical Error report. Blocks of 256 KiB and more have pages of their own, which go back to
// the system when the block is freed. Never throws.
void* core_malloc(std::uint64_t size, std::uint32_t alignment);

// Releases a block from core_malloc; null is ignored.
void core_free(void* block);

// Bytes currently held by the allocator, headers included.
std::uint64_t core_footprint();

basalt::ZoSpinLock& CoreAllocatorLock();
