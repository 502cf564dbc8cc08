set Exif.Image.ImageDescription Ascii " Only a description "
set Exif.GPSInfo.GPSAltitudeRef Byte 0
set Exif.GPSInfo.GPSAltitude Rational 125/10
set Exif.GPSInfo.GPSLatitudeRef Ascii N
