/*
 * Parses one command string into a MediaCommand. SplitWords breaks the text into blank-separated
 * words, keeping quoted words whole, and Lower folds ASCII upper case. ParseMediaCommand checks
 * the word count and keywords for each verb, lower-casing the verb, keywords and alias but keeping
 * the file name as written.
 */
#include "platform/media/mediacommand.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace platform {

namespace {

std::string Lower(std::string_view s)
{
    // Only ASCII A–Z are changed; other bytes pass through as they are.
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Splits into words; a word in double quotes keeps its blanks. False on an unclosed quote.
bool SplitWords(std::string_view text, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            // The quotes are dropped and the content kept, so "my song.mp3" becomes one word and
            // "" gives an empty word.
            size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos)
                return false;
            words.emplace_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        // An unquoted word runs to the next blank; a quote in its middle stays part of the word.
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        words.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return true;
}

} // namespace

bool ParseMediaCommand(const char* text, MediaCommand& command)
{
    if (!text)
        return false;
    std::vector<std::string> w;
    // Every form needs at least a verb and a name or file, so one word is never a command.
    if (!SplitWords(text, w) || w.size() < 2)
        return false;
    // A trailing "wait" only says to return when done; every command here does.
    size_t n = w.size();
    // Only the last word is checked; n counts the words without it, while w.size() keeps the true
    // count for play.
    if (Lower(w[n - 1]) == "wait")
        --n;
    const std::string verb = Lower(w[0]);
    // Resetting means fields from an earlier parse never carry over.
    command = MediaCommand{};

    if (verb == "open") {
        // Example: "open a.wav alias Music wait" gives n = 4, file a.wav and alias music.
        if (n != 4 || Lower(w[2]) != "alias" || w[1].empty() || w[3].empty())
            return false;
        command.verb = MediaVerb::Open;
        command.file = w[1];
        command.alias = Lower(w[3]);
        return true;
    }
    // Dropping "wait" can leave one word, as in "close wait", which is rejected here.
    if (n < 2)
        return false;
    command.alias = Lower(w[1]);
    if (verb == "set") {
        // The verb is set before the keyword check; only the words "time format milliseconds" are
        // accepted.
        command.verb = MediaVerb::SetTimeFormat;
        return n == 5 && Lower(w[2]) == "time" && Lower(w[3]) == "format" && Lower(w[4]) == "milliseconds";
    }
    if (verb == "status") {
        if (n != 3)
            return false;
        std::string item = Lower(w[2]);
        // The verb is chosen before the item is validated; the return value decides whether the
        // command counts.
        command.verb = item == "length" ? MediaVerb::StatusLength : MediaVerb::StatusPosition;
        return item == "length" || item == "position";
    }
    if (verb == "seek") {
        if (n != 4 || Lower(w[2]) != "to")
            return false;
        command.verb = MediaVerb::Seek;
        std::string to = Lower(w[3]);
        if (to == "start") {
            command.target = SeekTarget::Start;
            return true;
        }
        if (to == "end") {
            command.target = SeekTarget::End;
            return true;
        }
        // from_chars must consume the whole word and give a non-negative value, so "12ms" and "-5"
        // are rejected, and a value too large for int64_t gives an error.
        auto [end, ec] = std::from_chars(to.data(), to.data() + to.size(), command.milliseconds);
        return ec == std::errc() && end == to.data() + to.size() && command.milliseconds >= 0;
    }
    // The remaining verbs take only an alias.
    if (n != 2)
        return false;
    if (verb == "play") {
        // "play ... wait" would block until the song ends; the program never asks for it.
        command.verb = MediaVerb::Play;
        // Comparing n with w.size() rejects a trailing "wait" on play.
        return n == w.size();
    }
    if (verb == "pause")
        command.verb = MediaVerb::Pause;
    else if (verb == "stop")
        command.verb = MediaVerb::Stop;
    else if (verb == "close")
        command.verb = MediaVerb::Close;
    else
        return false;
    return true;
}

} // namespace platform
