set Exif.Image.Model Ascii Model 8
set Exif.Image.XPTitle Byte 83 0 104 0 111 0 114 0 116 0 32 0 71 0 80 0 83 0 0 0
set Exif.Photo.UserComment Comment charset=Ascii User comment
set Exif.Photo.DateTimeOriginal Ascii 2010:05:16 14:03:2
set Exif.GPSInfo.GPSLatitudeRef Ascii S
set Exif.GPSInfo.GPSLatitude Rational 51/1 30/1
