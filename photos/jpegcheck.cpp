#include "photos/jpegcheck.h"

#include "core/jpegheader.h"
#include "core/picturelimit.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace
{

struct CheckErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's own handler would end the process; this one returns to the check.
[[noreturn]] void onError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<CheckErrors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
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

// Kept free of C++ objects: the decoder's errors jump out of it.
int scan(
    const unsigned char *data, unsigned long size, CheckErrors *errors, unsigned *width, unsigned *height)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = onError;
    errors->manager.emit_message = onMessage;
    errors->message[0] = '\0';
    if (setjmp(errors->escape)) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    *width = info.image_width;
    *height = info.image_height;
    if (!PictureLimit::allows(
            QSize(int(qMin(info.image_width, 0x7fffffffu)), int(qMin(info.image_height, 0x7fffffffu))))) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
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
    return warnings == 0 ? 0 : 2;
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
    // A header longer than any camera writes is not walked again by the decoder.
    const JpegHeader::Result header = JpegHeader::read(bytes);
    if (!header.refusal.isEmpty()) {
        result.problem = header.refusal;
        return result;
    }
    CheckErrors errors;
    unsigned width = 0;
    unsigned height = 0;
    const int outcome = scan(reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()), &errors, &width, &height);
    result.declared = QSize(int(qMin(width, 0x7fffffffu)), int(qMin(height, 0x7fffffffu)));
    switch (outcome) {
    case 0:
        result.whole = true;
        break;
    case 1:
        result.problem = PictureLimit::refusal(result.declared);
        break;
    default:
        result.problem = QString::fromLocal8Bit(errors.message);
        break;
    }
    return result;
}
