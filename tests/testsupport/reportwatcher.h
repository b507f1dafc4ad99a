// A process-wide engine object whose reporter records every report instead of printing it,
// for tests that check what the engine reports. Make one per test: the object becomes gEngine
// for its lifetime.
#pragma once

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmerror.h"

#include <string>
#include <vector>

namespace zmtest {

class ReportWatcher {
public:
    ReportWatcher() : handler_(new Recorder) { engine_.SetErrorHandler(handler_); }

    ozmEngineCore& Engine() { return engine_; }

    // Each report's message as composed ("Not found in list<file,line>").
    const std::vector<std::string>& Messages() const { return handler_->messages; }
    // Texts of the message boxes the reporter decided to show.
    const std::vector<std::string>& Boxes() const { return handler_->boxes; }
    void Clear()
    {
        handler_->messages.clear();
        handler_->boxes.clear();
    }
    // How many messages begin with text.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : handler_->messages)
            n += m.compare(0, text.size(), text) == 0 ? 1 : 0;
        return n;
    }

private:
    class Recorder : public ozmEngineErrorHandler {
    public:
        std::vector<std::string> messages;
        std::vector<std::string> boxes;

        void DebugOutput(const char* text) override
        {
            // The message itself is passed from the reporter's own buffer, between the prefix
            // and the closing ".\n".
            if (text == LastMessage())
                messages.emplace_back(text);
        }

    protected:
        void ShowMessageBox(const char* text) override { boxes.emplace_back(text); }
    };

    ozmEngineCore engine_;
    Recorder* handler_; // owned by engine_
};

} // namespace zmtest
