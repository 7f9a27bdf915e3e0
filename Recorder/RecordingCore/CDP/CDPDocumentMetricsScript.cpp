#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// The page's viewport and document size for the zoom preview, and its address.
const std::string_view CDPPageScripts::documentMetrics = R"JS((() => {
  const root = document.documentElement;
  const body = document.body;
  return {
    width: window.innerWidth,
    height: window.innerHeight,
    devicePixelRatio: window.devicePixelRatio,
    clientWidth: root ? root.clientWidth : window.innerWidth,
    scrollWidth: Math.max(root ? root.scrollWidth : 0, body ? body.scrollWidth : 0),
    scrollHeight: Math.max(root ? root.scrollHeight : 0, body ? body.scrollHeight : 0),
    url: location.href
  };
})())JS";

} // namespace RecordingCore
