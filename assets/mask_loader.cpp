// Decodes the embedded JPEG masks straight from the resource bytes in memory
// and makes mipmapped alpha (or RGB) textures of them.
#include "assets/mask_image.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "render/opengl.h"

HINSTANCE programInstance = nullptr;

namespace {

// The error manager of one decode, with the point the decode returns to when
// the library gives up.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf recoveryPoint;
};

// The resource bytes one decode reads.
struct MemorySource {
    const unsigned char* bytes;
    uint32_t size;
};

// The decoder's data source. The whole resource is in the buffer from the
// start, so the source never suspends.
struct ResourceSourceManager {
    jpeg_source_mgr manager;
    MemorySource* memory;
};

// Given to the decoder once the resource is used up: a damaged or cut-short
// picture then ends where its bytes end instead of being read past them.
const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};

[[noreturn]] void jpegErrorExit(j_common_ptr common) {
    (*common->err->output_message)(common);
    JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(common->err);
    longjmp(trap->recoveryPoint, 1);
}

void sourceIdle(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr decoder) {
    WARNMS(decoder, JWRN_JPEG_EOF);
    decoder->src->next_input_byte = endOfImage;
    decoder->src->bytes_in_buffer = sizeof endOfImage;
    return TRUE;
}

void skipInputData(j_decompress_ptr decoder, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = decoder->src;
    size_t skipped = static_cast<size_t>(count) < source->bytes_in_buffer
                         ? static_cast<size_t>(count)
                         : source->bytes_in_buffer;
    source->next_input_byte += skipped;
    source->bytes_in_buffer -= skipped;
}

void installResourceSource(j_decompress_ptr decoder, MemorySource* memory) {
    if (decoder->src == nullptr) {
        decoder->src = static_cast<jpeg_source_mgr*>(
            (*decoder->mem->alloc_small)(reinterpret_cast<j_common_ptr>(decoder), JPOOL_PERMANENT,
                                         sizeof(ResourceSourceManager)));
    }
    ResourceSourceManager* source = reinterpret_cast<ResourceSourceManager*>(decoder->src);
    source->manager.init_source = sourceIdle;
    source->manager.fill_input_buffer = fillInputBuffer;
    source->manager.skip_input_data = skipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = sourceIdle;
    source->memory = memory;
    source->manager.next_input_byte = memory->bytes;
    source->manager.bytes_in_buffer = memory->size;
}

// Reads every row, top row first, into a zeroed buffer of tightly packed rows.
// The buffer is handed to `pixels` before the first row is read, so the
// caller can release it if the library gives up half way. It holds one more
// zeroed row than the picture: GLU reads a row past the end when its mipmap
// build stretches a picture taller (512 x 63, 1 x 7).
void readRows(j_decompress_ptr decoder, MaskImage& image, unsigned char* volatile& pixels) {
    image.width = static_cast<int>(decoder->output_width);
    image.height = static_cast<int>(decoder->output_height);
    image.bitsPerPixel = decoder->output_components * 8;
    const size_t rowLength =
        static_cast<size_t>(decoder->output_width) * decoder->output_components;
    pixels = static_cast<unsigned char*>(std::calloc(decoder->output_height + 1u, rowLength));
    if (pixels == nullptr) {
        ERREXIT1(decoder, JERR_OUT_OF_MEMORY, 0);
    }
    image.pixels = pixels;
    JSAMPARRAY row =
        (*decoder->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(decoder), JPOOL_IMAGE,
                                      static_cast<JDIMENSION>(rowLength), 1);
    size_t offset = 0;
    while (decoder->output_scanline < decoder->output_height) {
        jpeg_read_scanlines(decoder, row, 1);
        std::memcpy(pixels + offset, row[0], rowLength);
        offset += rowLength;
    }
}

// Checked before jpeg_start_decompress, which already allocates whole-image
// buffers for progressive pictures.
void refuseOversizedPicture(j_decompress_ptr decoder) {
    if (decoder->image_width > largestMaskSide || decoder->image_height > largestMaskSide) {
        ERREXIT1(decoder, JERR_IMAGE_TOO_BIG, largestMaskSide);
    }
}

}  // namespace

bool decodeMaskImage(MaskImage& image, const unsigned char* data, size_t size) {
    if (data == nullptr || size == 0 || size > UINT32_MAX) {
        return false;
    }
    jpeg_decompress_struct decoder;
    std::memset(&decoder, 0, sizeof decoder);
    JpegErrorTrap trap;
    decoder.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jpegErrorExit;
    // Changed after the recovery point and needed on the error path, so they
    // must live in memory, not in registers the jump does not restore.
    MemorySource* volatile memory = nullptr;
    unsigned char* volatile pixels = nullptr;

    if (setjmp(trap.recoveryPoint) != 0) {
        jpeg_destroy_decompress(&decoder);
        std::free(memory);
        std::free(pixels);
        image.pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&decoder);
    memory = static_cast<MemorySource*>(std::malloc(sizeof(MemorySource)));
    if (memory == nullptr) {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    memory->bytes = data;
    memory->size = static_cast<uint32_t>(size);
    installResourceSource(&decoder, memory);
    jpeg_read_header(&decoder, TRUE);
    refuseOversizedPicture(&decoder);
    jpeg_start_decompress(&decoder);
    readRows(&decoder, image, pixels);
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    std::free(memory);
    return true;
}

bool uploadMaskTexture(MaskImage& image) {
    glGenTextures(1, &image.textureName);
    glBindTexture(GL_TEXTURE_2D, image.textureName);
    const GLenum format = image.bitsPerPixel == 24 ? GL_RGB : GL_ALPHA;
    // The rows are tightly packed, whatever their length.
    GLint savedAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), image.width, image.height, format,
                      GL_UNSIGNED_BYTE, image.pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Tiles and the banner take their colour from glColor and their shape from
    // the mask's alpha.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    std::free(image.pixels);
    image.pixels = nullptr;
    return true;
}

bool loadMaskImage(MaskImage& image, const char* name) {
    HRSRC resource = FindResourceA(programInstance, name, RT_RCDATA);
    if (resource == nullptr) {
        return false;
    }
    DWORD size = SizeofResource(programInstance, resource);
    HGLOBAL loaded = size == 0 ? nullptr : LoadResource(programInstance, resource);
    const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
    if (bytes == nullptr) {
        return false;
    }
    if (!decodeMaskImage(image, static_cast<const unsigned char*>(bytes), size)) {
        return false;
    }
    return uploadMaskTexture(image);
}
