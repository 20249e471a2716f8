// Feeds arbitrary bytes to the web layer as a reply body (HTTP 200, transfer succeeded) and as
// text to encode. The envelope readers must never crash, and the encoder's output must always
// read back as encoded text that cannot carry a field separator of its own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "App/HttpUtils.h"
#include "engine/HttpRequest.h"
#include "engine/Object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);

    engine::HttpRequest* request = engine::HttpRequest::create();
    auto* response = new engine::HttpResponse(request);
    response->setSucceed(true);
    response->setResponseCode(200);
    response->getResponseData()->assign(bytes, bytes + size);

    int status = HttpUtils::parseStatus(response);
    json_t* body = HttpUtils::parseResponse(response);
    if (body != nullptr && !json_is_object(body)) std::abort();
    if (status == 0 && size == 0) std::abort();
    response->release();
    engine::AutoreleasePool::current()->drain();

    std::string text(bytes, size);
    std::string encoded = HttpUtils::urlencode(text);
    if (!HttpUtils::isUrlencoded(encoded)) std::abort();
    if (encoded.find_first_of("&=?# ") != std::string::npos) std::abort();
    return 0;
}
