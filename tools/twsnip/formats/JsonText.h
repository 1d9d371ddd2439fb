#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

namespace tw::snip {

// A JSON value as a snippet file holds it: objects keep their members in file order (duplicates
// included), every value knows its line, and strings keep every UTF-16 code unit that a \u
// escape gives (lone surrogates and NUL included). QJsonObject sorts its keys, which would lose
// the order of the snippets in a file.
struct JsonMember;

struct JsonValue
{
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    QString string;
    std::vector<JsonValue> items;    // an array's
    std::vector<JsonMember> members; // an object's, in file order
    int line = 0;

    // The last member named `key` (as JavaScript keeps it), nullptr when there is none.
    const JsonValue *member(QStringView key) const;
    QString typeName() const; // "a string", "an object", ... for messages
};

struct JsonMember
{
    QString key;
    JsonValue value;
};

struct JsonSyntax
{
    bool comments = false;       // "//" and "/* */" outside strings, as in VS Code's files
    bool trailingCommas = false; // "[1, 2,]" and "{"a": 1,}"
};

// Parses UTF-8 text (a byte order mark is skipped). Raises PlatformError 321 whose description
// is "<fileName>, line <n>: <what is wrong>". Nesting deeper than 200 levels is refused.
JsonValue parseJson(QByteArrayView bytes, const QString &fileName, JsonSyntax syntax);

// A snippet file read as a stream: the members of the top-level object, or the elements of one
// of its arrays, handed on as they are read and not kept, so that memory does not grow with the
// number of snippets.
struct JsonStream
{
    // Each member of the top-level object (when set).
    std::function<void(JsonMember &&member)> member;
    // Each element of the array that is the top-level member `arrayKey` (when set); the
    // document keeps that member as an empty array.
    QString arrayKey;
    std::function<void(JsonValue &&element)> element;
    // How far the reading is, in UTF-16 code units of the text: after each streamed value.
    std::function<void(qint64 done, qint64 total)> progress;
};

// The text of a JSON file (a byte order mark skipped); 321 naming the line when it is not UTF-8.
QString jsonText(QByteArrayView bytes, const QString &fileName);
// Parses `text` as parseJson does, handing on what `stream` asks for; gives the document with
// what was streamed left out.
JsonValue parseJsonText(QStringView text, const QString &fileName, JsonSyntax syntax,
                        const JsonStream &stream = {});

// Appends `text` as a JSON string: UTF-8, control characters, quotes and backslashes escaped,
// a lone surrogate as its \u escape so that it reads back as it was.
void appendJsonString(QByteArray &out, QStringView text);

// Raises PlatformError 321 with "<fileName>, line <line>: <what>" ("<fileName>: <what>" for
// line 0).
[[noreturn]] void throwFormatError(const QString &fileName, qint64 line, const QString &what);

} // namespace tw::snip
