// Messages for the user as modal message boxes captioned "Tessellan" with one
// OK button.
#pragma once

#include "project/message_sink.h"

class QWidget;

class MessageBoxSink : public tessellan::MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : parent_(parent) {}
    void Show(const std::string& text) override;

private:
    QWidget* parent_;
};
