// The engine's error reporter.
//
// Every warning and error of the engine goes through one ozmErrorHandler, held by the engine
// object. A report names an engine error code (1..61) or a graphics device result code, the
// reporting source and line, and flags; the reporter turns it into one line of text and sends
// it to the debug output ("3DEngine: <text>.\n"), to a log file and a callback when those are
// set, and, by the rules in Report, to a message box. Reports never stop the program.
//
// One thread only: the message buffer is shared by all reports.
#pragma once

#include <cstdint>
#include <string>

// Report flags.
enum : uint32_t {
    OZM_ERR_DEVICE = 1,    // the code is a graphics device result code
    OZM_ERR_BOX = 2,       // a message box is asked for
    OZM_ERR_CRITICAL = 4,  // the report is critical
};
constexpr uint32_t OZM_WARNING = OZM_ERR_BOX;                        // 2
constexpr uint32_t OZM_CRITICAL = OZM_ERR_BOX | OZM_ERR_CRITICAL;    // 6
constexpr uint32_t OZM_DEVICE_FAILURE = OZM_ERR_DEVICE | OZM_ERR_BOX; // 3

constexpr int kErrorBufferSize = 260;  // 259 characters of text and the terminator

class ozmErrorHandlerBase {
public:
    virtual ~ozmErrorHandlerBase() = default;
    virtual void WriteLog(const char* text) = 0;
    virtual void DebugOutput(const char* text) = 0;
    virtual void UserCallback(const char* text) = 0;
    virtual void ErrorText(int32_t result, char* buffer) = 0;
};

class ozmErrorHandler : public ozmErrorHandlerBase {
public:
    using Callback = void (*)(const char* text);

    ozmErrorHandler() = default;
    ~ozmErrorHandler() override = default;

    void Report(int code, uint32_t flags, const char* file, int line);
    void ReportText(const char* text, uint32_t flags);

    // The fixed text of an engine error code, or "UNKNOWN ozm ERROR = (<code>)".
    static void GetErrorText(int code, char* buffer);

    void WriteLog(const char* text) override;
    void DebugOutput(const char* text) override;
    void UserCallback(const char* text) override;

    // Configuration. The program keeps the defaults; tests and tools may change them.
    void SetLogFile(const std::string& path) { logFile_ = path; }
    void SetCallback(Callback cb) { callback_ = cb; }
    bool warningBoxes = false;  // when false only critical reports may show a box
    bool messageBoxes = true;   // when false no report shows a box
    bool numbersOnly = false;   // reports carry only their number

    // The last composed message (without the "3DEngine: " prefix).
    const char* LastMessage() const { return message_; }

protected:
    // Shows the message box; tests override it to watch the decision.
    virtual void ShowMessageBox(const char* text);
    // Whether the engine runs full screen (boxes are never shown then).
    virtual bool EngineIsFullScreen() const;
    virtual bool EngineExists() const;

private:
    void Dispatch(uint32_t flags, const char* file, int line);

    std::string logFile_;
    Callback callback_ = nullptr;
    char message_[kErrorBufferSize] = {};
};

// The engine's reporter: device result codes are named by the device's result table.
class ozmEngineErrorHandler : public ozmErrorHandler {
public:
    void ErrorText(int32_t result, char* buffer) override;
};

// Reports through the engine's reporter; does nothing when no engine object exists.
void ozmReport(int code, uint32_t flags, const char* file, int line);
void ozmReportText(const char* text, uint32_t flags);

// Sources pass their own position: OZM_REPORT(9, OZM_WARNING).
#define OZM_REPORT(code, flags) ozmReport((code), (flags), __FILE__, __LINE__)
