#pragma once

#include <QString>

class QImage;

// Writes picture files so that no reader ever finds one half-written: the picture goes into a
// temporary file in the target's own folder, is checked, and only then renamed over the target.
// A failure at any step leaves the target as it was.
class ImageFileWriter
{
public:
    enum class Check {
        // The temporary file holds every encoded byte (thumbnails: cheap to make again).
        Written,
        // Also read the temporary file back and compare it, and make sure the encoded picture
        // decodes to the same size (the customer's photo files).
        ReadBack,
    };

    // Encodes `image` in the format named by the path's suffix at `quality` and puts it at `path`.
    static bool write(const QImage &image, const QString &path, int quality, Check check = Check::Written);
};
