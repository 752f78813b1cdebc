/*
 * Builds both sizes of each weather kind's picture from data carried in the program. Each name is
 * looked up, its header read, a buffer of that size created and the pixels decoded into it. The
 * pictures fail independently: one failure shows a message box and the loop goes on with the next.
 */
#include "resources/weather_pictures.h"

#include "platform/show_message.h"
#include "platform/text_codec.h"
#include "resources/builtin_pictures.h"
#include "resources/picture_decode.h"
#include "resources/picture_format.h"

namespace tul {
namespace {

// By kind: snow, rain, petals.
constexpr std::array<const char*, kWeatherKinds> kSmallNames = {"SNOW01", "RAIN01", "HANA01"};
constexpr std::array<const char*, kWeatherKinds> kLargeNames = {"SNOW02", "RAIN02", "HANA02"};

bool Decode(const char* name, CBuffer& out) {
  auto bytes = BuiltinPicture(name);
  if (!bytes) return false;
  auto header = ReadPictureHeader(bytes->data(), bytes->size());
  if (!header || out.Create(kBufferHeap, header->width, header->height, nullptr) != 0) return false;
  if (DecodeAlphaRun(bytes->data(), bytes->size(), out)) return true;
  // A run that fails midway may already have written pixels, so the buffer is released and the
  // caller never gets half a picture.
  out.Release();
  return false;
}

void DecodeOrReport(platform::Host& host, const char* name, CBuffer& out, const char* failure) {
  if (Decode(name, out)) return;
  ShowBox(host, Caption::kStartUp, platform::Utf8ToCp932(failure));
}

}  // namespace

WeatherPictures LoadWeatherPictures(platform::Host& host) {
  WeatherPictures pictures;
  for (size_t k = 0; k < kWeatherKinds; ++k) {
    DecodeOrReport(host, kSmallNames[k], pictures.small[k], "m_pcPix の作成に失敗しました。");
    DecodeOrReport(host, kLargeNames[k], pictures.large[k], "m_pcPixBig の作成に失敗しました。");
  }
  return pictures;
}

}  // namespace tul
