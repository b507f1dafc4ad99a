// The engine's error reporter.
//
// Every warning and error of the engine goes through one ozmErrorHandler, held by the engine
// object. A report names an engine error code (ozmErrorCode) or a graphics device result code, the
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
    OZM_ERR_DEVICE = 1,   // the code is a graphics device result code
    OZM_ERR_BOX = 2,      // a message box is asked for
    OZM_ERR_CRITICAL = 4, // the report is critical
};
constexpr uint32_t OZM_WARNING = OZM_ERR_BOX;                         // 2
constexpr uint32_t OZM_CRITICAL = OZM_ERR_BOX | OZM_ERR_CRITICAL;     // 6
constexpr uint32_t OZM_DEVICE_FAILURE = OZM_ERR_DEVICE | OZM_ERR_BOX; // 3

// The engine's error codes; their texts are the table in ozmerror.cpp, in the same order.
enum ozmErrorCode : int {
    OZM_E_DEFAULT_DEVICE_UNSUPPORTED = 1,
    OZM_E_INVALID_BIT_FORMAT = 2,
    OZM_E_RUNTIME7_MISSING = 3,
    OZM_E_NO_BULB_TEXTURE = 4,
    OZM_E_REFERENCES_LEFT = 5,
    OZM_E_AUX_POINT_WITHOUT_PARENT = 6,
    OZM_E_AUX_POINT_WITH_CHILD = 7,
    OZM_E_LOADING_ABORTED = 8,
    OZM_E_NOT_IN_LIST = 9,
    OZM_E_MORPH_TARGET_NOT_FOUND = 10,
    OZM_E_ANIM_COUNT_CORRUPTED = 11,
    OZM_E_MESH_WITHOUT_MATERIAL = 12,
    OZM_E_TEXTURE_RESTORE_FAILED = 13,
    OZM_E_OUTPUT_FILE_NOT_OPENED = 14,
    OZM_E_VERTEX_OBJECT_FAILED = 15,
    OZM_E_POS_KEY_NOT_FOUND = 16,
    OZM_E_ROT_KEY_NOT_FOUND = 17,
    OZM_E_SCALE_KEY_NOT_FOUND = 18,
    OZM_E_MORPH_KEY_NOT_FOUND = 19,
    OZM_E_UNUSED_20 = 20,
    OZM_E_UNUSED_21 = 21,
    OZM_E_VERTEX_REFERENCE_NOT_FOUND = 22,
    OZM_E_INDEX_REFERENCE_NOT_FOUND = 23,
    OZM_E_UNKNOWN_FILE_TYPE = 24,
    OZM_E_UNKNOWN_DATA_TYPE = 25,
    OZM_E_INDEX_OBJECT_FAILED = 26,
    OZM_E_STRIP_OBJECT_FAILED = 27,
    OZM_E_BONE_INDEX_OBJECT_FAILED = 28,
    OZM_E_MATERIAL_REFERENCE_NOT_FOUND = 29,
    OZM_E_MATERIAL_TABLE_REFERENCE_NOT_FOUND = 30,
    OZM_E_BONE_VERTEX_REFERENCE_NOT_FOUND = 31,
    OZM_E_STRIP_REFERENCE_NOT_FOUND = 32,
    OZM_E_NO_BONE_IN_BONE_ITEM = 33,
    OZM_E_BONE_REFERENCE_NOT_FOUND = 34,
    OZM_E_PARENT_FRAME_NOT_FOUND = 35,
    OZM_E_CHILD_FRAME_NOT_FOUND = 36,
    OZM_E_SISTER_FRAME_NOT_FOUND = 37,
    OZM_E_TWO_TOP_FRAMES = 38,
    OZM_E_NO_TOP_FRAME = 39,
    OZM_E_NO_DEPTH_BUFFER = 40,
    OZM_E_TEXTURE_PATH_TOO_LONG = 41,
    OZM_E_FILE_PATH_TOO_LONG = 42,
    OZM_E_RUNTIME8_MISSING = 43,
    OZM_E_RUNTIME9_MISSING = 44,
    OZM_E_DEVICE_ENUMERATION_FAILED = 45,
    OZM_E_NO_DEVICE_ACCEPTED = 46,
    OZM_E_TRYING_REFERENCE_RASTERIZER = 47,
    OZM_E_UNKNOWN_TEXTURE_STAGE_TYPE = 48,
    OZM_E_MIXED_SPLINE_AND_LINEAR_KEYS = 49,
    OZM_E_MESH_OPTIMIZED_FOR_HARDWARE = 50,
    OZM_E_STENCIL_UNSUPPORTED = 51,
    OZM_E_NO_SHADOW_WITHOUT_STENCIL = 52,
    OZM_E_ALPHA_TEXTURE_UNSUPPORTED = 53,
    OZM_E_WRITE_3DS_MATERIAL = 54,
    OZM_E_WRITE_3DS_FRAME = 55,
    OZM_E_WRITE_3DS_KEYS = 56,
    OZM_E_WRITE_3DS_MATERIAL_NOT_FOUND = 57,
    OZM_E_LOD_NOT_INITIALIZED = 58,
    OZM_E_SKIN_BONE_NOT_FOUND = 59,
    OZM_E_SKINNING_REFERENCE_NOT_FOUND = 60,
    OZM_E_UNALIGNED_MULTI_MATERIAL = 61,
    OZM_E_LAST = OZM_E_UNALIGNED_MULTI_MATERIAL,
};

constexpr int kErrorBufferSize = 260; // 259 characters of text and the terminator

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
    bool warningBoxes = false; // when false only critical reports may show a box
    bool messageBoxes = true;  // when false no report shows a box
    bool numbersOnly = false;  // reports carry only their number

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

// Sources pass their own position: OZM_REPORT(OZM_E_NOT_IN_LIST, OZM_WARNING).
#define OZM_REPORT(code, flags) ozmReport((code), (flags), __FILE__, __LINE__)
