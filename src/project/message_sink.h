// Where core code sends a message for the user: the window shows a message box
// captioned "Tessellan" with one OK button; tests and the batch command record
// or print. Core never waits on a dialog itself.
#pragma once

#include <string>
#include <vector>

namespace tessellan {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // text is code page 932.
    virtual void Show(const std::string& text) = 0;
};

// Keeps every message, in order.
class RecordingSink : public MessageSink {
public:
    void Show(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

}  // namespace tessellan
