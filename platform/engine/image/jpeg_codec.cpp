// JPEG through libjpeg-turbo's jpeglib API. libjpeg reports fatal errors through
// error_exit, which must not return: ours jumps back to DecodeInto. A picture that ends
// early is only a warning to libjpeg (it pads the rest with grey); we treat it as a
// failure, because a half-grey picture sent to the controller is worse than an error. It
// ends early when the file runs out (JWRN_JPEG_EOF), and when its coded data stop before
// the rows the header claims, at a marker (JWRN_HIT_MARKER: a header that claims more
// rows than the file codes, with its end marker in place).
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/engine/image/image_codec.h"

namespace torq::image {
namespace {

struct JpegErrorManager {
  jpeg_error_mgr base;  // first member: libjpeg passes a pointer to it
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::longjmp(errors->jump, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  if (level < 0 && (errors->base.msg_code == JWRN_JPEG_EOF || errors->base.msg_code == JWRN_HIT_MARKER)) {
    errors->truncated = true;
  }
}

// CMYK bytes in place to 0xFFRRGGBB. Adobe's writers store the inks inverted (0 is full
// ink), which is what nearly every CMYK JPEG is.
void ConvertCmykRow(std::uint32_t* row, std::size_t width, bool inverted) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(row);
  for (std::size_t x = 0; x < width; ++x) {
    std::uint32_t ink[4];
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t v = bytes[x * 4 + static_cast<std::size_t>(i)];
      ink[i] = inverted ? v : 255u - v;  // now: 255 is no ink
    }
    const std::uint32_t r = ink[0] * ink[3] / 255;
    const std::uint32_t g = ink[1] * ink[3] / 255;
    const std::uint32_t b = ink[2] * ink[3] / 255;
    row[x] = 0xFF000000u | r << 16 | g << 8 | b;
  }
}

// Huffman coding spends at least one bit on every 8 x 8 block of a component that a scan
// covers (its DC difference), so a file must be at least this large for its size. Arithmetic
// coding has no such floor; those pictures are bounded by the size limit alone.
bool HuffmanDataCanHold(const jpeg_decompress_struct& cinfo, std::size_t size) {
  if (cinfo.arith_code) return true;
  std::uint64_t fewestBlocks = UINT64_MAX;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& component = cinfo.comp_info[i];
    const std::uint64_t blocks = std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
    if (blocks < fewestBlocks) fewestBlocks = blocks;
  }
  return cinfo.num_components <= 0 || CanHold(size, fewestBlocks, 8);
}

struct DecodeContext {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors{};
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  int maxSide = kMaxSide;
  int orientation = 1;  // as the picture's Exif block records it
  DecodedImage image;
};

bool DecodeInto(DecodeContext& ctx) {
  if (setjmp(ctx.errors.jump) != 0) {
    return false;
  }
  jpeg_mem_src(&ctx.cinfo, ctx.data, static_cast<unsigned long>(ctx.size));
  jpeg_save_markers(&ctx.cinfo, JPEG_APP0 + 1, 0xFFFF);  // Exif, for the orientation
  if (jpeg_read_header(&ctx.cinfo, TRUE) != JPEG_HEADER_OK) {
    return false;
  }
  for (jpeg_saved_marker_ptr marker = ctx.cinfo.marker_list; marker != nullptr; marker = marker->next) {
    const int orientation = ExifOrientation(marker->data, marker->data_length);
    if (orientation != 1) {
      ctx.orientation = orientation;
      break;
    }
  }
  if (!AcceptableSize(ctx.cinfo.image_width, ctx.cinfo.image_height, ctx.maxSide) ||
      !HuffmanDataCanHold(ctx.cinfo, ctx.size)) {
    return false;
  }
  // B, G, R, A bytes in memory are one little-endian 0xAARRGGBB word. libjpeg cannot turn
  // CMYK into RGB itself; those pictures (from print tools) come out as CMYK and are
  // converted below.
  const bool cmyk = ctx.cinfo.jpeg_color_space == JCS_CMYK || ctx.cinfo.jpeg_color_space == JCS_YCCK;
  ctx.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&ctx.cinfo);
  if (ctx.cinfo.output_components != 4 || ctx.errors.truncated) {
    return false;
  }
  const auto width = static_cast<std::size_t>(ctx.cinfo.output_width);
  const auto height = static_cast<std::size_t>(ctx.cinfo.output_height);
  ctx.image.width = static_cast<int>(width);
  ctx.image.height = static_cast<int>(height);
  ctx.image.argb.assign(width * height, 0);
  while (ctx.cinfo.output_scanline < ctx.cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(ctx.image.argb.data() + width * ctx.cinfo.output_scanline);
    if (jpeg_read_scanlines(&ctx.cinfo, &row, 1) != 1 || ctx.errors.truncated) {
      return false;
    }
    if (cmyk) {
      ConvertCmykRow(reinterpret_cast<std::uint32_t*>(row), width, ctx.cinfo.saw_Adobe_marker != 0);
    }
  }
  jpeg_finish_decompress(&ctx.cinfo);
  return !ctx.errors.truncated;
}

}  // namespace

std::optional<DecodedImage> DecodeJpeg(const std::uint8_t* data, std::size_t size, int maxSide) {
  if (size > 0xFFFFFFFFu) {
    return std::nullopt;
  }
  auto ctx = std::make_unique<DecodeContext>();
  ctx->data = data;
  ctx->size = size;
  ctx->maxSide = maxSide;
  ctx->cinfo.err = jpeg_std_error(&ctx->errors.base);
  ctx->errors.base.error_exit = JpegErrorExit;
  ctx->errors.base.emit_message = JpegEmitMessage;
  // jpeg_create_decompress can itself fail (out of memory) through error_exit.
  if (setjmp(ctx->errors.jump) != 0) {
    jpeg_destroy_decompress(&ctx->cinfo);
    return std::nullopt;
  }
  jpeg_create_decompress(&ctx->cinfo);
  const bool ok = DecodeInto(*ctx);
  jpeg_destroy_decompress(&ctx->cinfo);
  if (!ok) {
    return std::nullopt;
  }
  OrientUpright(ctx->image, ctx->orientation);
  return std::move(ctx->image);
}

}  // namespace torq::image
