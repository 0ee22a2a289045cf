#include "photos/scaledjpeg.h"

#include "core/jpegheader.h"
#include "core/logging.h"
#include "core/picturelimit.h"

#include <QFile>
#include <QtEndian>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace
{

// A list thumbnail is tens of kilobytes; a larger file is left to the usual reader.
const qint64 kMostFileBytes = qint64(8) << 20;

// Why a decode stopped before its end.
enum class Stop { Failed, Memory, Scans };

struct Decoder {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf escape;
    Stop stop;
};

[[noreturn]] void onError(j_common_ptr info)
{
    auto *decoder = reinterpret_cast<Decoder *>(info->client_data);
    // The decoder runs out of the memory it was allowed as it sets up, before decoding anything.
    decoder->stop = info->err->msg_code == JERR_NO_BACKING_STORE ? Stop::Memory : Stop::Failed;
    std::longjmp(decoder->escape, 1);
}

// Called as the decoder goes; a progressive picture's scans are all read before its first row.
void onProgress(j_common_ptr info)
{
    auto *decoder = reinterpret_cast<Decoder *>(info->client_data);
    if (decoder->info.input_scan_number > JpegHeader::kMostScans) {
        decoder->stop = Stop::Scans;
        std::longjmp(decoder->escape, 1);
    }
}

// A damaged stretch is decoded as well as it can be, as Qt's reader does, and not printed.
void onMessage(j_common_ptr, int) { }

// The two steps are kept free of C++ objects: the decoder's errors jump out of them. Each
// destroys the decoder when it fails.

// Reads the header and starts decoding at the smallest scale that covers the least size, keeping
// no more than `mostMemory` bytes and going over no more than the program's most scans.
bool start(Decoder *decoder, const unsigned char *data, unsigned long size, unsigned leastWidth,
    unsigned leastHeight, long mostMemory)
{
    jpeg_decompress_struct &info = decoder->info;
    info.err = jpeg_std_error(&decoder->errors);
    info.client_data = decoder;
    decoder->errors.error_exit = onError;
    decoder->errors.emit_message = onMessage;
    decoder->progress.progress_monitor = onProgress;
    decoder->stop = Stop::Failed;
    if (setjmp(decoder->escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &decoder->progress;
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    info.mem->max_memory_to_use = mostMemory;
    // Straight into the 32-bit pixels of Format_RGB32, the filler byte set to 0xff.
    info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    info.scale_denom = 8;
    for (unsigned eighths = 1; eighths <= 8; ++eighths) {
        info.scale_num = eighths;
        jpeg_calc_output_dimensions(&info);
        if (info.output_width >= leastWidth && info.output_height >= leastHeight)
            break;
    }
    jpeg_start_decompress(&info);
    return true;
}

bool finish(Decoder *decoder, unsigned char *first, size_t bytesPerLine)
{
    jpeg_decompress_struct &info = decoder->info;
    if (setjmp(decoder->escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = first + size_t(info.output_scanline) * bytesPerLine;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage ScaledJpeg::read(
    const QString &path, const std::function<QSize(const QSize &)> &leastSize, QString *refused)
{
    const auto refuse = [&path, refused](const QString &why) {
        qCWarning(lcPhotos).noquote() << why + QStringLiteral("，未读取：") + path;
        if (refused)
            *refused = why;
        return QImage();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const qint64 size = file.size();
    if (size <= 0 || size > kMostFileBytes)
        return QImage();
    const QByteArray bytes = file.read(size);
    file.close();
    const JpegHeader::Result header = JpegHeader::read(bytes);
    if (!header.jpeg)
        return QImage();
    if (!header.refusal.isEmpty())
        return refuse(header.refusal);
    if (!header.declared.isValid())
        return QImage();
    if (!PictureLimit::allows(header.declared))
        return refuse(PictureLimit::refusal(header.declared));

    const QSize atLeast = leastSize(header.declared);
    if (atLeast.isEmpty())
        return QImage();
    // The decoder's own bounds, whatever the walk made of the file.
    const qint64 allowed = PictureLimit::kIconDecoderBytes;
    const auto stopped = [&](Stop stop) {
        switch (stop) {
        case Stop::Memory:
            return refuse(PictureLimit::memoryRefusal(qMax(header.coefficientBytes, allowed + 1), allowed));
        case Stop::Scans:
            return refuse(PictureLimit::scansRefusal());
        case Stop::Failed:
            break;
        }
        return QImage();
    };
    Decoder decoder;
    if (!start(&decoder, reinterpret_cast<const unsigned char *>(bytes.constData()),
            static_cast<unsigned long>(bytes.size()), unsigned(atLeast.width()), unsigned(atLeast.height()),
            long(allowed + PictureLimit::kDecoderWorkingBytes)))
        return stopped(decoder.stop);
    // The decoder's own reading of the header has the last word.
    const QSize stored(int(decoder.info.image_width), int(decoder.info.image_height));
    QImage picture(int(decoder.info.output_width), int(decoder.info.output_height), QImage::Format_RGB32);
    if (stored != header.declared || picture.isNull()) {
        jpeg_destroy_decompress(&decoder.info);
        return QImage();
    }
    if (!finish(&decoder, picture.bits(), size_t(picture.bytesPerLine())))
        return stopped(decoder.stop);
    return picture;
}
