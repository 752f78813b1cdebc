// The weather particles' pictures, decoded once at start-up from the files the
// program carries (see builtin_pictures.h).
#pragma once

#include "platform/host.h"
#include "render/weather.h"

namespace tul {

// A picture that cannot be made is reported ("m_pcPix の作成に失敗しました。"
// for a small one, "m_pcPixBig の作成に失敗しました。" for a large one, caption
// "TUL") and left empty, so that its kind of weather stays off.
WeatherPictures LoadWeatherPictures(platform::Host& host);

}  // namespace tul
