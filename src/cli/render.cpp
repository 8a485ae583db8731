#include "cli/render.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "cli/module.h"
#include "cli/render_module.h"
#include "project/messages.h"
#include "table/page_charset.h"
#include "text/ascii.h"
#include "text/cp932.h"

namespace tessellan::cli {

namespace {

// Where the module hands one page's document or message.
struct PageOut {
    std::u16string* html;
    std::string* message;
};

void OnHtml(void* user, const std::uint16_t* text, std::size_t length) {
    static_cast<PageOut*>(user)->html->assign(reinterpret_cast<const char16_t*>(text), length);
}

void OnMessage(void* user, const char* text) { *static_cast<PageOut*>(user)->message = text; }

// The charset to give the browser for a page file: the one its bytes are in
// where its declaration names another (the batch reads the bytes so), else "".
std::string FileCharset(const std::string& page) {
    if (StartsWithNoCase(page, "http://") || StartsWithNoCase(page, "https://")) return "";
    // Only a regular file is read ahead (a pipe would wait for its writer);
    // the browser refuses anything else.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page, ec) || std::filesystem::file_size(page, ec) > (64u << 20) || ec)
        return "";
    std::ifstream in(page, std::ios::binary);
    if (!in) return "";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const PageCharsetReading reading = ReadPageCharset(bytes);
    return reading.Mislabeled() ? reading.charsetLabel : "";
}

// The browser of the module, stopped with the object.
class ModuleRenderer : public Renderer {
public:
    ModuleRenderer(const TessellanRenderApi* api, void* browser) : api_(api), browser_(browser) {}
    ~ModuleRenderer() override { api_->stop(browser_); }
    ModuleRenderer(const ModuleRenderer&) = delete;
    ModuleRenderer& operator=(const ModuleRenderer&) = delete;

    bool Read(const std::string& page, long timeoutSeconds, bool markStyleHidden, std::u16string& html,
              std::string& message) override {
        html.clear();
        PageOut out{&html, &message};
        const TessellanRenderSink sink{&out, OnHtml, OnMessage};
        const std::string charset = FileCharset(page);
        switch (api_->read(browser_, page.data(), page.size(), timeoutSeconds, markStyleHidden ? 1 : 0, charset.c_str(),
                           &sink)) {
            case kTessellanRenderOk:
                return true;
            case kTessellanRenderBadFile:
                message = Cp932ToUtf8(kMsgBadFile);
                return false;
            default:
                return false;
        }
    }

private:
    const TessellanRenderApi* api_;
    void* browser_;
};

}  // namespace

std::unique_ptr<Renderer> StartRenderer(std::string& message) {
    const std::string module = ModulePath("libtessellan_render.so");
    // Kept loaded to the end: Qt does not unload.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        message = "tessellan-cli: --render needs the browser, which this build does not include "
                  "(build with the desktop program; " + module + " not loaded)";
        return nullptr;
    }
    using Entry = const TessellanRenderApi* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "TessellanRenderApiV2"));
    const TessellanRenderApi* api = entry ? entry() : nullptr;
    if (!api) {
        message = "tessellan-cli: " + module + " is not the browser module of this program";
        return nullptr;
    }
    void* browser = api->start();
    if (!browser) {
        message = "tessellan-cli: the browser could not be started";
        return nullptr;
    }
    return std::make_unique<ModuleRenderer>(api, browser);
}

}  // namespace tessellan::cli
