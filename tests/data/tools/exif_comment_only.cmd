set Exif.Image.Make Ascii Velmora
set Exif.Image.Artist Ascii "  Bob  "
set Exif.Photo.UserComment Comment charset=Ascii User comment
set Exif.Photo.DateTimeOriginal Ascii 0000:00:00 00:00:00
set Exif.Photo.ColorSpace Short 65535
