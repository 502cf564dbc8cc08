set Exif.Image.Make Ascii Velmora
set Exif.Image.Model Ascii Model 7
set Exif.Image.Orientation Short 8
set Exif.Image.XPTitle Byte 84 0 105 0 116 0 108 0 101 0 32 0 233 0 32 0 61 216 0 222 0 0
set Exif.Image.XPAuthor Byte 65 0 110 0 110 0 0 0
set Exif.Image.Artist Ascii Bob
set Exif.Image.XPComment Byte 88 0 80 0 32 0 99 0 111 0 109 0 109 0 101 0 110 0 116 0 0 0
set Exif.Photo.UserComment Comment charset=Ascii User comment
set Exif.Photo.PixelXDimension Short 16
set Exif.Photo.PixelYDimension Short 16
set Exif.Photo.Flash Short 0
set Exif.Photo.FocalLength Rational 28/5
set Exif.Photo.FocalLengthIn35mmFilm Short 35
set Exif.Photo.ExposureTime Rational 1/60
set Exif.Photo.ExposureBiasValue SRational -1/3
set Exif.Photo.ExposureProgram Short 2
set Exif.Photo.ExposureMode Short 0
set Exif.Photo.FNumber Rational 4/1
set Exif.Photo.DigitalZoomRatio Rational 2/1
set Exif.Photo.ISOSpeedRatings Short 100
set Exif.Photo.WhiteBalance Short 0
set Exif.Photo.LightSource Short 4
set Exif.Photo.MeteringMode Short 2
set Exif.Photo.DateTimeOriginal Ascii 2010:05:16 14:03:22
set Exif.Photo.ColorSpace Short 1
set Exif.Photo.SceneCaptureType Short 1
set Exif.GPSInfo.GPSLatitudeRef Ascii N
set Exif.GPSInfo.GPSLatitude Rational 51/1 30/1 1234/100
set Exif.GPSInfo.GPSLongitudeRef Ascii E
set Exif.GPSInfo.GPSLongitude Rational 13/1 24/1 0/1
set Exif.GPSInfo.GPSAltitudeRef Byte 0
set Exif.GPSInfo.GPSAltitude Rational 2505/10
set Iptc.Application2.Caption String IPTC caption
set Xmp.dc.title lang="x-default" XMP title
