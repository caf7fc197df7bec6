#pragma once

#include <QString>

#include <utility>

// What an operation that can fail for a reason worth telling gives back: it
// went through, or it did not and `message` says why (empty where the
// program stays silent about it). Some operations also hand back the text
// they produced, such as a cleaned name or an address.
struct Result
{
    bool ok = false;
    QString message;
    QString value;

    static Result success(QString value = {}) { return {true, {}, std::move(value)}; }
    static Result failure(QString message) { return {false, std::move(message), {}}; }
    explicit operator bool() const { return ok; }
};
