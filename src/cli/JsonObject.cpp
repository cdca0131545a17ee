/*
 * Builds one JSON object as text, adding each member as it arrives. Each typed setter renders its
 * value to JSON and hands it to member(), which puts a comma before every member but the first.
 * Members therefore appear in call order, and a key given twice is written twice.
 */
#include "cli/JsonObject.h"

#include "cli/JsonText.h"

namespace tarnex::cli {

JsonObject& JsonObject::member(std::string_view key, std::string_view json) {
    if (!m_members.empty()) {
        m_members += ',';
    }
    m_members += jsonString(key);
    m_members += ':';
    m_members += json;
    return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::string_view value) {
    return member(key, jsonString(value));
}

JsonObject& JsonObject::bytes(std::string_view key, std::string_view value) {
    return member(key, jsonBytes(value));
}

// An empty value becomes null, so an empty text and an absent one look the same in the output.
JsonObject& JsonObject::bytesOrNull(std::string_view key, std::string_view value) {
    return value.empty() ? member(key, "null") : bytes(key, value);
}

JsonObject& JsonObject::bytesArray(std::string_view key, const std::vector<std::string>& values) {
    std::string array = "[";
    for (const std::string& value : values) {
        // More than the opening bracket means an element is already there, so a comma goes first;
        // an empty vector gives [].
        if (array.size() > 1) {
            array += ',';
        }
        array += jsonBytes(value);
    }
    return member(key, array + "]");
}

JsonObject& JsonObject::boolean(std::string_view key, bool value) {
    return member(key, value ? "true" : "false");
}

JsonObject& JsonObject::number(std::string_view key, long long value) {
    return member(key, std::to_string(value));
}

JsonObject& JsonObject::object(std::string_view key, const JsonObject& value) {
    return member(key, value.line());
}

JsonObject& JsonObject::objectArray(std::string_view key, const std::vector<JsonObject>& values) {
    std::string array = "[";
    for (const JsonObject& value : values) {
        if (array.size() > 1) {
            array += ',';
        }
        array += value.line();
    }
    return member(key, array + "]");
}

std::string JsonObject::line() const {
    return "{" + m_members + "}";
}

}  // namespace tarnex::cli
