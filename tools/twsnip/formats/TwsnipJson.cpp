/*
 * Reads and writes the tool's own JSON file, which holds each field of a block as it is, Null
 * included. Reading streams the elements of "blocks" through readBlock to the receiver one by one,
 * and checks the marker, the version and the array itself once the parser is done. A bad field
 * throws BadField, which is caught per element and costs only that block, while a fault of the
 * file as a whole raises a format error. Writing builds the text by hand in a fixed member order.
 */
#include "tools/twsnip/formats/TwsnipJson.h"

#include "tools/twsnip/formats/JsonText.h"
#include "tools/twsnip/formats/TemplatePieces.h"

#include <cmath>
#include <limits>

namespace tw::snip {

namespace {

// Written to each file and compared for equality on reading, so raising it makes files of the
// former version unreadable unless readTwsnip learns to accept both.
constexpr int kVersion = 1;

// A bad field of one block: the block is skipped with this reason.
struct BadField
{
    QString reason;
};

CodeBlock::Text textField(const JsonValue &block, QStringView name)
{
    const JsonValue *value = block.member(name);
    // A missing member and null both give Null, while "" stays an empty string: the two are
    // different values in a block.
    if (!value || value->type == JsonValue::Type::Null)
        return std::nullopt;
    if (value->type != JsonValue::Type::String)
        throw BadField{
            QStringLiteral("\"%1\" is %2, not a string or null").arg(name).arg(value->typeName())};
    return value->string;
}

void textArray(const JsonValue &block, QStringView name,
               std::array<CodeBlock::Text, CodeBlock::ParameterCount> &texts)
{
    const JsonValue *value = block.member(name);
    if (!value || value->type == JsonValue::Type::Null)
        return;
    if (value->type != JsonValue::Type::Array)
        throw BadField{
            QStringLiteral("\"%1\" is %2, not an array").arg(name).arg(value->typeName())};
    // The length is checked before any entry is stored, so the index below stays inside the array.
    // Extra entries are refused even if they are null.
    if (value->items.size() > texts.size())
        throw BadField{QStringLiteral("\"%1\" has %2 entries; a block has %3 parameters")
                           .arg(name)
                           .arg(value->items.size())
                           .arg(texts.size())};
    for (std::size_t i = 0; i < value->items.size(); ++i) {
        // The position is the parameter's number less one, so a null entry still takes up its
        // slot: ["a", null, "c"] sets the first and third. A shorter array leaves the rest
        // untouched.
        const JsonValue &item = value->items[i];
        if (item.type == JsonValue::Type::Null)
            continue;
        if (item.type != JsonValue::Type::String)
            throw BadField{QStringLiteral("entry %1 of \"%2\" is %3, not a string or null")
                               .arg(i + 1)
                               .arg(name)
                               .arg(item.typeName())};
        texts[i] = item.string;
    }
}

// Gives a complete block or throws BadField; a half-read block never gets out. The "id" that
// writeTwsnip writes is not read back.
CodeBlock readBlock(const JsonValue &value)
{
    if (value.type != JsonValue::Type::Object)
        throw BadField{QStringLiteral("it is %1, not an object").arg(value.typeName())};
    CodeBlock block;
    block.description = textField(value, u"description");
    block.code = textField(value, u"code");
    block.moduleName = textField(value, u"moduleName");
    textArray(value, u"parNames", block.parNames);
    textArray(value, u"lastValues", block.lastValues);
    // Without the member, env keeps the value a new CodeBlock has; an explicit null clears it.
    if (const JsonValue *env = value.member(u"env")) {
        if (env->type == JsonValue::Type::Null) {
            // The range is tested before the cast, since converting a double that does not fit
            // into an int16_t is undefined. 1.0 passes, 1.5 fails the trunc test and 40000 the
            // upper limit.
            block.env.reset();
        } else if (env->type == JsonValue::Type::Number && std::trunc(env->number) == env->number &&
                   env->number >= std::numeric_limits<std::int16_t>::min() &&
                   env->number <= std::numeric_limits<std::int16_t>::max()) {
            block.env = std::int16_t(env->number);
        } else {
            throw BadField{QStringLiteral("\"env\" is not a whole number from -32768 to 32767 "
                                          "or null")};
        }
    }
    if (const JsonValue *hasParams = value.member(u"hasParams")) {
        if (hasParams->type != JsonValue::Type::Bool)
            throw BadField{QStringLiteral("\"hasParams\" is %1, not true or false")
                               .arg(hasParams->typeName())};
        block.hasParams = hasParams->boolean;
    } else {
        // A file written by hand: a block declares parameters when it names one.
        for (const CodeBlock::Text &name : block.parNames)
            block.hasParams = block.hasParams || name.has_value();
    }
    return block;
}

void appendText(QByteArray &out, const CodeBlock::Text &text)
{
    if (text)
        appendJsonString(out, *text);
    else
        out += "null";
}

void appendTexts(QByteArray &out,
                 const std::array<CodeBlock::Text, CodeBlock::ParameterCount> &texts)
{
    out += '[';
    // Writes every slot, trailing Nulls included, so each entry's position keeps telling its
    // parameter number.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendText(out, texts[i]);
    }
    out += ']';
}

} // namespace

bool isTwsnipDocument(const JsonValue &document)
{
    if (document.type != JsonValue::Type::Object)
        return false;
    const JsonValue *format = document.member(u"format");
    return format && format->type == JsonValue::Type::String && format->string == u"twsnip";
}

void readTwsnip(QByteArrayView bytes, const QString &fileName, const SnippetReceiver &to)
{
    std::size_t i = 0;
    JsonStream stream;
    stream.arrayKey = QStringLiteral("blocks");
    stream.element = [&](JsonValue &&value) {
        // Counted before anything can fail, so a bad block uses up its number as well and "block
        // 3" is the third element in the file.
        const std::size_t index = i++;
        try {
            CodeBlock block = readBlock(value);
            // Taken before the block is moved away, as it reads the description.
            QString origin = blockOrigin(block, index);
            to.block(ImportedBlock{std::move(block), std::move(origin), {}});
        } catch (const BadField &bad) {
            // There is no CodeBlock to ask after a failure, so the name comes from the raw JSON by
            // the rule of blockOrigin: a non-empty description, else the position. The type is
            // checked because the element may not be an object at all.
            const JsonValue *description =
                value.type == JsonValue::Type::Object ? value.member(u"description") : nullptr;
            const QString origin = description && description->type == JsonValue::Type::String &&
                                           !description->string.isEmpty()
                                       ? description->string
                                       : QStringLiteral("block %1").arg(index + 1);
            to.skipped(SkippedSnippet{
                origin, QStringLiteral("line %1: %2").arg(value.line).arg(bad.reason)});
        }
    };
    stream.progress = to.progress;
    // The blocks are handed on as they are read; a file whose marker or version turns out wrong
    // raises at the end, and the import that received them writes nothing.
    const JsonValue document =
        parseJsonText(jsonText(bytes, fileName), fileName, JsonSyntax{}, stream);
    // The marker is checked first, so that a foreign JSON file is told it is not a twsnip file and
    // does not get a complaint about its version.
    if (!isTwsnipDocument(document))
        throwFormatError(fileName, document.line,
                         QStringLiteral("not a twsnip file: the top-level object has no "
                                        "\"format\": \"twsnip\""));
    const JsonValue *version = document.member(u"version");
    if (!version || version->type != JsonValue::Type::Number)
        throwFormatError(fileName, document.line,
                         QStringLiteral("the twsnip file has no \"version\" number"));
    if (version->number != kVersion)
        throwFormatError(fileName, version->line,
                         QStringLiteral("the twsnip file has version %1; this twsnip reads "
                                        "version %2")
                             .arg(version->number)
                             .arg(kVersion));
    // The streamed array is still in the document, but empty, so its type can be checked here and
    // its size says nothing. A file with no blocks at all passes with "blocks": [].
    const JsonValue *blocks = document.member(u"blocks");
    if (!blocks || blocks->type != JsonValue::Type::Array)
        throwFormatError(fileName, blocks ? blocks->line : document.line,
                         QStringLiteral("the twsnip file has no \"blocks\" array"));
}

QByteArray writeTwsnip(std::span<const CodeBlock> blocks)
{
    QByteArray out;
    out += "{\n  \"format\": \"twsnip\",\n  \"version\": ";
    out += QByteArray::number(kVersion);
    out += ",\n  \"blocks\": [";
    bool first = true;
    for (const CodeBlock &block : blocks) {
        // The separator goes in front of each block, which leaves no comma after the last; the
        // strict syntax used for reading would refuse one.
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\n      \"id\": ";
        out += QByteArray::number(block.id);
        out += ",\n      \"description\": ";
        appendText(out, block.description);
        out += ",\n      \"code\": ";
        appendText(out, block.code);
        out += ",\n      \"env\": ";
        out += block.env ? QByteArray::number(*block.env) : QByteArray("null");
        out += ",\n      \"hasParams\": ";
        out += block.hasParams ? "true" : "false";
        out += ",\n      \"parNames\": ";
        appendTexts(out, block.parNames);
        out += ",\n      \"lastValues\": ";
        appendTexts(out, block.lastValues);
        out += ",\n      \"moduleName\": ";
        appendText(out, block.moduleName);
        out += "\n    }";
    }
    // If first is still true no block was written, and the array closes on the same line as "[]".
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace tw::snip
