/*
 * Gives access to a photo-metadata record that belongs to another object. The view holds a pointer
 * and a life link, and its reads, writes and file calls go through Record(), which tests both
 * before it hands out the record. Nothing is cached in the view, so a value read is what the
 * record holds at that moment. Texts are returned by value and stay valid after the record is
 * gone.
 */
#include <picta/managed/exif_properties.h>

#include <stdexcept>

#include <picta/core/conversion.h>

namespace picta::Managed {

namespace {

// Degrees, minutes and seconds summed in double precision in this order.
float DecimalDegrees(const float (&values)[3], bool positive) {
  // The sign comes only from the hemisphere and is applied to the whole sum, not to the degrees
  // alone.
  const double sign = positive ? 1.0 : -1.0;
  // 51 degrees, 30 minutes, 36 seconds give 0.5 + 51 + 0.01 = 51.51, or -51.51 when positive is
  // false.
  const double value = static_cast<double>(values[1]) / 60.0 + static_cast<double>(values[0]) +
                       static_cast<double>(values[2]) / 3600.0;
  return static_cast<float>(value * sign);
}

// The parameter is a reference to an array of exactly three floats, so an array of another length
// does not compile and the index test matches the real bounds.
float GpsValue(const float (&values)[3], std::int32_t index) {
  if (index < 0 || index > 2) {
    throw std::out_of_range("a GPS value index is 0, 1 or 2");
  }
  return values[index];
}

}  // namespace

// The default link is untracked and reports alive for good, so Record() can catch only a null
// pointer here.
ZoEXIFProperties::ZoEXIFProperties(picta::ZoEXIFProperties* pParent) : m_pParent(pParent) {}

// The link observes the lifetime without extending it: holding a view does not keep the record
// alive.
ZoEXIFProperties::ZoEXIFProperties(picta::ZoEXIFProperties* pParent, ZoLifeLink link)
    : m_pParent(pParent), m_Link(std::move(link)) {}

ZoEXIFProperties::~ZoEXIFProperties() { Dispose(); }

void ZoEXIFProperties::Dispose() {}

// Const covers the view, not the record, so const getters and the setters share this one check.
// The record is tested only at this moment; take the reference anew for each call and do not store
// it.
picta::ZoEXIFProperties& ZoEXIFProperties::Record() const {
  if (m_pParent == nullptr || !m_Link.Alive()) {
    throw std::invalid_argument("the view holds no EXIF record, or its bitmap is gone");
  }
  return *m_pParent;
}

// Acts on the shared record itself, so other views over the same record see what it changes.
bool ZoEXIFProperties::Load(const std::u16string& fileName) {
  return Record().Load(fileName.c_str());
}

bool ZoEXIFProperties::Save(const std::u16string& fileName) {
  return Record().Save(fileName.c_str());
}

// The destination comes first and the source second. Both are strings, so the compiler will not
// notice a swap. The view must still have a live record, although both files are named.
bool ZoEXIFProperties::Clone(const std::u16string& fileName, const std::u16string& fromFileName) {
  return Record().Clone(fileName.c_str(), fromFileName.c_str());
}

std::u16string ZoEXIFProperties::Title() const { return Record().Title; }
std::u16string ZoEXIFProperties::Author() const { return Record().Author; }
std::u16string ZoEXIFProperties::Comments() const { return Record().Comments; }
// The setters pass a bare pointer without a length, so text after an embedded zero character is
// lost.
void ZoEXIFProperties::Title(const std::u16string& title) { Record().SetTitle(title.c_str()); }
void ZoEXIFProperties::Author(const std::u16string& author) {
  Record().SetAuthor(author.c_str());
}
void ZoEXIFProperties::Comments(const std::u16string& comments) {
  Record().SetComments(comments.c_str());
}

std::int32_t ZoEXIFProperties::Orientation() const { return Record().Orientation; }
void ZoEXIFProperties::Orientation(std::int32_t orientation) {
  // Stored as given, with no range check at this level.
  Record().Orientation = orientation;
}

ZoEXIFProperties::ZoColourSpace ZoEXIFProperties::ColourSpace() const {
  return Record().ColourSpace;
}

float ZoEXIFProperties::Latitude(std::int32_t index) const {
  // Record() runs before the index is tested, so a dead view throws std::invalid_argument even
  // when the index is bad too.
  return GpsValue(Record().Latitude, index);
}

float ZoEXIFProperties::Longitude(std::int32_t index) const {
  return GpsValue(Record().Longitude, index);
}

float ZoEXIFProperties::DecimalLatitude() const {
  // Only a capital N counts as north; with another reference the result is negated.
  return DecimalDegrees(Record().Latitude, Record().LatitudeRef == 'N');
}

float ZoEXIFProperties::DecimalLongitude() const {
  // Only a capital E counts as east: 2 degrees 30 minutes with W gives -2.5.
  return DecimalDegrees(Record().Longitude, Record().LongitudeRef == 'E');
}

// One non-zero part among the six is enough. A record with all six at zero counts as having no
// location, and so does the point at 0, 0 itself.
bool ZoEXIFProperties::HasLocation() const {
  const picta::ZoEXIFProperties& record = Record();
  for (int i = 0; i < 3; ++i) {
    if (record.Latitude[i] != 0.0f || record.Longitude[i] != 0.0f) {
      return true;
    }
  }
  return false;
}

float ZoEXIFProperties::Altitude() const {
  // The -1 is a marker, not a depth: a stored 12 with the flag set comes back as -1.
  return Record().BelowSeaLevel != 0 ? -1.0f : Record().Altitude;
}

std::u16string ZoEXIFProperties::CameraMake() const {
  return basalt::WideCopy(Record().CameraMake);
}
std::u16string ZoEXIFProperties::CameraModel() const {
  return basalt::WideCopy(Record().CameraModel);
}
// These getters pass on the stored numbers and codes without scaling or checking them. Each tests
// the record again, so a run of reads can throw partway if the owner goes away.
std::uint64_t ZoEXIFProperties::TimeTaken() const { return Record().TimeTaken; }
std::int32_t ZoEXIFProperties::Width() const { return Record().Width; }
std::int32_t ZoEXIFProperties::Height() const { return Record().Height; }
std::int32_t ZoEXIFProperties::FlashUsed() const { return Record().FlashUsed; }
float ZoEXIFProperties::FocalLength() const { return Record().FocalLength; }
std::int32_t ZoEXIFProperties::FocalLength35mmEquiv() const {
  return Record().FocalLength35mmEquiv;
}
float ZoEXIFProperties::ExposureTime() const { return Record().ExposureTime; }
float ZoEXIFProperties::ExposureBias() const { return Record().ExposureBias; }
std::int32_t ZoEXIFProperties::ExposureProgram() const { return Record().ExposureProgram; }
std::int32_t ZoEXIFProperties::ExposureMode() const { return Record().ExposureMode; }
float ZoEXIFProperties::ApertureFNumber() const { return Record().ApertureFNumber; }
float ZoEXIFProperties::DigitalZoomRatio() const { return Record().DigitalZoomRatio; }
std::int32_t ZoEXIFProperties::ISO() const { return Record().ISO; }
std::int32_t ZoEXIFProperties::Whitebalance() const { return Record().Whitebalance; }
std::int32_t ZoEXIFProperties::LightSource() const { return Record().LightSource; }
std::int32_t ZoEXIFProperties::MeteringMode() const { return Record().MeteringMode; }

// The wording of these texts comes from the native record, so a text is changed there and not
// here.
std::u16string ZoEXIFProperties::FlashUsedText() const {
  return basalt::WideCopy(Record().FlashUsedText());
}
std::u16string ZoEXIFProperties::FocalLengthText(bool full) const {
  return basalt::WideCopy(Record().FocalLengthText(full));
}
std::u16string ZoEXIFProperties::ExposureTimeText() const {
  return basalt::WideCopy(Record().ExposureTimeText());
}
std::u16string ZoEXIFProperties::ExposureProgramText() const {
  return basalt::WideCopy(Record().ExposureProgramText());
}
std::u16string ZoEXIFProperties::ExposureModeText() const {
  return basalt::WideCopy(Record().ExposureModeText());
}
std::u16string ZoEXIFProperties::LightSourceText() const {
  return basalt::WideCopy(Record().LightSourceText());
}
std::u16string ZoEXIFProperties::MeteringModeText() const {
  return basalt::WideCopy(Record().MeteringModeText());
}
std::u16string ZoEXIFProperties::LatitudeText() const {
  return basalt::WideCopy(Record().LatitudeText());
}
std::u16string ZoEXIFProperties::LongitudeText() const {
  return basalt::WideCopy(Record().LongitudeText());
}
std::u16string ZoEXIFProperties::AltitudeText() const {
  return basalt::WideCopy(Record().AltitudeText());
}

}  // namespace picta::Managed
