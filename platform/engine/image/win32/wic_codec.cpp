// PNG, JPEG and BMP through the Windows Imaging Component, behind the header checks of
// picture_header.h; PNG writing for screenshots. Every decoded picture comes out as
// straight-alpha B, G, R, A bytes, which in memory are one little-endian 0xAARRGGBB word.
// clang-format off
#include <windows.h>
#include <wincodec.h>
// clang-format on

#include <utility>

#include "platform/engine/image/image_codec.h"
#include "platform/engine/image/win32/picture_header.h"
#include "platform/files/win32/wide_text.h"

namespace torq::image {
namespace {

// A COM interface pointer released with its owner.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // An interface that was not obtained leaves the pointer null, so an early return releases just
  // what was created before it.
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  // A copy would release the same reference twice.
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface* operator->() const { return pointer_; }
  [[nodiscard]] Interface* Get() const { return pointer_; }
  // For calls that hand back an interface through a pointer argument. Use it on an empty holder:
  // the new pointer overwrites the old one without releasing it.
  Interface** Out() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM for the calling thread for the length of one decode or write. A thread that has COM
// already (the window's, single-threaded) keeps its own.
class ComThread {
 public:
  ComThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  // Each successful CoInitializeEx, including one that finds COM already set up in the same mode,
  // needs its own CoUninitialize. A failed one must not be balanced, or the thread's existing COM
  // would lose a count.
  ~ComThread() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComThread(const ComThread&) = delete;
  ComThread& operator=(const ComThread&) = delete;
  // RPC_E_CHANGED_MODE means that the thread already runs COM in the other threading mode, which
  // is good enough to create the factory.
  [[nodiscard]] bool Ready() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// Needs a ready ComThread on the calling thread that outlives the factory.
bool CreateFactory(ComPtr<IWICImagingFactory>& factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(factory.Out())));
}

// Runs the chain from stream to decoder to frame to BGRA converter, then copies the pixels out.
// The caller has checked the header and kept size within a DWORD. Any failed step gives nullopt,
// and the holders release what was made so far.
std::optional<DecodedImage> DecodeWith(const GUID& container, const std::uint8_t* data, std::size_t size) {
  // Declared before the interface holders so that it is destroyed after them: they must be
  // released while COM is still up.
  const ComThread com;
  ComPtr<IWICImagingFactory> factory;
  if (!com.Ready() || !CreateFactory(factory)) return std::nullopt;
  ComPtr<IWICStream> stream;
  // The stream reads the caller's buffer in place, so data must stay valid until this function
  // returns. The cast drops const because the call takes a plain BYTE pointer.
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size)))) {
    return std::nullopt;
  }
  // The decoder of the format the first bytes named, never one WIC would guess.
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoder(container, nullptr, decoder.Out())) ||
      FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand))) {
    return std::nullopt;
  }
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.Out()))) return std::nullopt;
  ComPtr<IWICBitmapSource> converted;
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), converted.Out()))) return std::nullopt;
  UINT width = 0;
  UINT height = 0;
  // The size WIC reports is checked again before allocating, as it need not match what the header
  // check read. It also keeps the byte count below within a UINT: 64 Mi pixels are 256 MiB.
  if (FAILED(converted->GetSize(&width, &height)) || !AcceptableSize(width, height)) return std::nullopt;
  DecodedImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.argb.resize(static_cast<std::size_t>(width) * height);
  const UINT stride = width * 4;
  if (FAILED(converted->CopyPixels(nullptr, stride, static_cast<UINT>(image.argb.size() * 4),
                                   reinterpret_cast<BYTE*>(image.argb.data())))) {
    return std::nullopt;
  }
  return image;
}

}  // namespace

std::optional<DecodedImage> DecodePng(const std::uint8_t* data, std::size_t size, int maxSide) {
  if (size > 0x7FFFFFFF || !PngHeaderAcceptable(data, size, maxSide)) return std::nullopt;
  return DecodeWith(GUID_ContainerFormatPng, data, size);
}

std::optional<DecodedImage> DecodeJpeg(const std::uint8_t* data, std::size_t size, int maxSide) {
  // Keeps the size within the DWORD that DecodeWith casts it to.
  if (size > 0x7FFFFFFF) return std::nullopt;
  const JpegHeader header = ReadJpegHeader(data, size, maxSide);
  if (!header.acceptable) return std::nullopt;
  std::optional<DecodedImage> image = DecodeWith(GUID_ContainerFormatJpeg, data, size);
  // WIC decodes the pixels as stored; the Exif orientation is applied as on Linux.
  if (image) OrientUpright(*image, header.orientation);
  return image;
}

// The header check includes the 0x7FFFFFFF size limit that the other two decoders test for
// themselves.
std::optional<DecodedImage> DecodeBmp(const std::uint8_t* data, std::size_t size, int maxSide) {
  if (!BmpHeaderAcceptable(data, size, maxSide)) return std::nullopt;
  return DecodeWith(GUID_ContainerFormatBmp, data, size);
}

// Converts and writes one row at a time, so the extra memory is a single row. Every WIC call is
// checked, and true means that both commits succeeded.
bool WritePng(const std::string& path, const std::uint32_t* argb, int width, int height, int stride, bool withAlpha) {
  // A stride below width would make neighbouring rows overlap.
  if (width <= 0 || height <= 0 || stride < width) return false;
  const ComThread com;
  ComPtr<IWICImagingFactory> factory;
  if (!com.Ready() || !CreateFactory(factory)) return false;
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromFilename(WideText(path).c_str(), GENERIC_WRITE))) {
    return false;
  }
  ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) {
    return false;
  }
  ComPtr<IWICBitmapFrameEncode> frame;
  if (FAILED(encoder->CreateNewFrame(frame.Out(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return false;
  }
  WICPixelFormatGUID format = withAlpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  const WICPixelFormatGUID wanted = format;
  // SetPixelFormat may replace the format with the nearest one the encoder supports. The rows are
  // packed for the wanted layout, so any other would misread them.
  if (FAILED(frame->SetPixelFormat(&format)) || format != wanted) return false;
  const std::size_t channels = withAlpha ? 4 : 3;
  std::vector<BYTE> row(static_cast<std::size_t>(width) * channels);
  for (int y = 0; y < height; ++y) {
    // Widened before multiplying so that a large picture's offset does not overflow an int. Pixels
    // between width and stride are skipped.
    const std::uint32_t* source = argb + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = row.data() + static_cast<std::size_t>(x) * channels;
      // Blue goes first: 0xFF102030 becomes 30 20 10 in hex, followed by FF when alpha is kept.
      pixel[0] = static_cast<BYTE>(source[x]);
      pixel[1] = static_cast<BYTE>(source[x] >> 8);
      pixel[2] = static_cast<BYTE>(source[x] >> 16);
      if (withAlpha) pixel[3] = static_cast<BYTE>(source[x] >> 24);
    }
    if (FAILED(frame->WritePixels(1, static_cast<UINT>(row.size()), static_cast<UINT>(row.size()), row.data()))) {
      return false;
    }
  }
  // The frame has to be committed before the encoder that contains it; the file is not complete
  // until both are done.
  return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace torq::image
