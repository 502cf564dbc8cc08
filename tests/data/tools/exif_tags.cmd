set Exif.Image.Make Ascii Maker
set Exif.Image.Model Ascii Model X
set Exif.Image.ImageDescription Ascii "  A description	"
set Exif.Image.XPTitle Byte 88 0 80 0 32 0 116 0 105 0 116 0 108 0 101 0 0 0
set Exif.Image.XPComment Byte 67 0 111 0 109 0 109 0 101 0 110 0 116 0 32 0 104 0 101 0 114 0 101 0 0 0
set Exif.Image.Artist Ascii "  Artist Name  "
set Exif.Image.Orientation Short 6
set Exif.Image.DateTime Ascii 2010:05:16 14:03:22
set Exif.Photo.DateTimeOriginal Ascii 2011:06:17 15:04:23
set Exif.Photo.ExposureBiasValue SRational -2/3
set Exif.Photo.ExposureTime Rational 1/250
set Exif.Photo.FNumber Rational 28/10
set Exif.Photo.ISOSpeedRatings Short 400
set Exif.Photo.Flash Short 25
set Exif.Photo.FocalLength Rational 50/1
set Exif.Photo.FocalLengthIn35mmFilm Short 75
set Exif.Photo.ColorSpace Short 2
set Exif.Photo.MeteringMode Short 5
set Exif.Photo.LightSource Short 1
set Exif.Photo.ExposureProgram Short 3
set Exif.Photo.ExposureMode Short 1
set Exif.Photo.WhiteBalance Short 1
set Exif.Photo.DigitalZoomRatio Rational 3/2
set Exif.GPSInfo.GPSLatitudeRef Ascii n
set Exif.GPSInfo.GPSLatitude Rational 51/1 30/1 1234/100
set Exif.GPSInfo.GPSLongitudeRef Ascii W
set Exif.GPSInfo.GPSLongitude Rational 0/1 7/1 3900/100
set Exif.GPSInfo.GPSAltitudeRef Byte 1
set Exif.GPSInfo.GPSAltitude Rational 1234/10
set Exif.Thumbnail.Orientation Short 3
set Exif.Iop.InteroperabilityIndex Ascii R98
