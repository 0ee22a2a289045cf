#include "photos/jpegcheck.h"

#include "core/jpegheader.h"
#include "core/picturelimit.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace
{

struct CheckErrors {
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
    bool tooManyScans;
};

enum Outcome { Whole, TooLarge, Damaged, TooMuchMemory, TooManyScans };

// libjpeg's own handler would end the process; this one returns to the check.
[[noreturn]] void onError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<CheckErrors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Every scan is decoded over the whole picture; a progressive picture's are all read before its
// first row.
void onProgress(j_common_ptr info)
{
    auto *errors = reinterpret_cast<CheckErrors *>(info->err);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > JpegHeader::kMostScans) {
        errors->tooManyScans = true;
        std::longjmp(errors->escape, 1);
    }
}

// Warnings are counted and the first is kept; the standard handler would print them.
void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto *errors = reinterpret_cast<CheckErrors *>(info->err);
    if (info->err->num_warnings == 0)
        (*info->err->format_message)(info, errors->message);
    ++info->err->num_warnings;
}

// Kept free of C++ objects: the decoder's errors jump out of it. The decoder keeps no more than
// `mostMemory` bytes.
Outcome scan(const unsigned char *data, unsigned long size, CheckErrors *errors, long mostMemory,
    unsigned *width, unsigned *height)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = onError;
    errors->manager.emit_message = onMessage;
    errors->progress.progress_monitor = onProgress;
    errors->message[0] = '\0';
    errors->tooManyScans = false;
    if (setjmp(errors->escape)) {
        jpeg_destroy_decompress(&info);
        if (errors->tooManyScans)
            return TooManyScans;
        return errors->manager.msg_code == JERR_NO_BACKING_STORE ? TooMuchMemory : Damaged;
    }
    jpeg_create_decompress(&info);
    info.progress = &errors->progress;
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    *width = info.image_width;
    *height = info.image_height;
    if (!PictureLimit::allows(
            QSize(int(qMin(info.image_width, 0x7fffffffu)), int(qMin(info.image_height, 0x7fffffffu))))) {
        jpeg_destroy_decompress(&info);
        return TooLarge;
    }
    info.mem->max_memory_to_use = mostMemory;
    // Every bit of the compressed data is still decoded; only the output is an eighth of the size.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    const long warnings = info.err->num_warnings;
    jpeg_destroy_decompress(&info);
    return warnings == 0 ? Whole : Damaged;
}

} // namespace

bool JpegCheck::isJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == 0xD8
        && uchar(bytes.at(2)) == 0xFF;
}

JpegCheck::Result JpegCheck::check(const QByteArray &bytes)
{
    Result result;
    // A header longer than any camera writes is not walked again by the decoder. Nor are a
    // photo's hundred scans gone over only to refuse it after them: a photo's decoder may keep
    // much, and each scan goes over all of it.
    const JpegHeader::Result header = JpegHeader::read(bytes, JpegHeader::CountScans);
    if (!header.refusal.isEmpty()) {
        result.problem = header.refusal;
        return result;
    }
    if (header.scans > JpegHeader::kMostScans) {
        result.declared = header.declared;
        result.problem = PictureLimit::scansRefusal();
        return result;
    }
    CheckErrors errors;
    unsigned width = 0;
    unsigned height = 0;
    // A photo is checked before it is written back: its decoder may keep what a photo's may.
    const qint64 allowed = PictureLimit::mostDecoderBytes(PictureLimit::Use::Picture, header.scanBytes);
    const Outcome outcome = scan(reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()), &errors, long(allowed + PictureLimit::kDecoderWorkingBytes),
        &width, &height);
    result.declared = QSize(int(qMin(width, 0x7fffffffu)), int(qMin(height, 0x7fffffffu)));
    switch (outcome) {
    case Whole:
        result.whole = true;
        break;
    case TooLarge:
        result.problem = PictureLimit::refusal(result.declared);
        break;
    case TooMuchMemory:
        result.problem = PictureLimit::memoryRefusal(qMax(header.coefficientBytes, allowed + 1), allowed);
        break;
    case TooManyScans:
        result.problem = PictureLimit::scansRefusal();
        break;
    case Damaged:
        result.problem = QString::fromLocal8Bit(errors.message);
        break;
    }
    return result;
}
