#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnex::cli {

// One JSON object of --json output, built member by member in the order the members are added.
// Every record tarnex-cli prints is made here, so that quoting and escaping have one home.
class JsonObject {
public:
    // A text of the program's own (a key word, a date): written as JSON text.
    JsonObject& text(std::string_view key, std::string_view value);
    // Bytes from outside (a path, a reason): given back whole by jsonBytes.
    JsonObject& bytes(std::string_view key, std::string_view value);
    // As bytes, but null when empty.
    JsonObject& bytesOrNull(std::string_view key, std::string_view value);
    JsonObject& bytesArray(std::string_view key, const std::vector<std::string>& values);
    JsonObject& boolean(std::string_view key, bool value);
    JsonObject& number(std::string_view key, long long value);
    JsonObject& object(std::string_view key, const JsonObject& value);
    JsonObject& objectArray(std::string_view key, const std::vector<JsonObject>& values);

    // The object as one line of JSON.
    std::string line() const;

private:
    JsonObject& member(std::string_view key, std::string_view json);

    std::string m_members;
};

}  // namespace tarnex::cli
