// Applies chains of structural edits to arbitrary markup, at the offsets of its elements and at
// arbitrary ones. Besides crashes and sanitizer reports, it checks what must hold for every input:
// a refusal is a structural edit error, and a parameter that was set reads back as written, also
// on lines that leave a quote, brace or bracket open.

#include "base/value_text.h"
#include "editing/edit_document.h"
#include "editing/structural_edit.h"
#include "editing/structural_edit_error.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace quorl;

// Runs three edits in a row on one text, each starting from what the previous one left. The first
// bytes of the input are choices that pick the operation, the element and the values; the rest is
// the markup. Element offsets are collected afresh before each edit, because an edit can shift
// them. A refused edit must carry the structural edit error kind and leaves the text as it was for
// the next step. Only the operation that sets "7" is read back, once through the structural editor
// and once through the parser.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "structural_edit_fuzz: %s\n", what);
        std::abort();
    }
}

struct FuzzEngine {
    // The declaration order matters: the engine is built from the clock and the scope from the
    // engine, and they are torn down in reverse.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

// Reads the choices at the front of the input, one byte each (zero once they run out).
class Choices {
public:
    // Keeps only a pointer to the bytes, so the input must outlive this object.
    Choices(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {}

    int next() { return m_used < m_size ? m_data[m_used++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_used = 0;
};

std::vector<qint64> elementOffsets(const QString& text)
{
    QuorlParseOptions options;
    options.sourcePath = QStringLiteral("fuzz.quorl");
    std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(text, options);
    std::vector<qint64> offsets;
    forEachElementInSubtree(root, [&offsets](QuorlElement& element) {
        // Elements with a negative offset have no place in the text that an edit could name, so
        // they are left out.
        if (element.sourceOffset() >= 0)
            offsets.push_back(element.sourceOffset());
    });
    return offsets;
}

qint64 chooseOffset(Choices& choices, const std::vector<qint64>& offsets, const QString& text)
{
    const int choice = choices.next();
    // Choices 0 to 223 pick an element when there is one; the other 32 of the 256 fall through to
    // a raw offset, as does every choice when the text has no elements.
    if (!offsets.empty() && choice < 224)
        return offsets[std::size_t(choice) % offsets.size()];
    // Now and then an offset that names no element, or lies outside the text.
    return qint64(choice % (text.size() + 3)) - 1;
}

const QStringList& paramPath(int choice)
{
    // All names but the last are blocks to go through, so these paths cover a parameter on the
    // element itself and ones that lie one and two blocks deep.
    static const std::vector<QStringList> paths = {
        {QStringLiteral("width")},
        {QStringLiteral("#padding"), QStringLiteral("left")},
        {QStringLiteral("#decoration"), QStringLiteral("#border"), QStringLiteral("color")},
        {QStringLiteral("on.tap")},
        {QStringLiteral("#padding")},
    };
    return paths[std::size_t(choice) % paths.size()];
}

const QString& valueText(int choice)
{
    // Besides plain values, these include an empty one, a line break, an unclosed quote and text
    // that starts like a comment. They are not read back; only the kind of a refusal is checked.
    static const QStringList values = {
        QStringLiteral("7"),     QStringLiteral("'a b'"), QStringLiteral("{x + 1}"),
        QStringLiteral(""),      QStringLiteral("a\nb"),  QStringLiteral("\"q"),
        QStringLiteral("#fff0"), QStringLiteral("// c"),
    };
    return values[std::size_t(choice) % std::size_t(values.size())];
}

// Whether the parser gives the element (or the block the path leads to) the value "7" under the
// path's last name.
bool parserReads(const QString& text, qint64 offset, const QStringList& path)
{
    // Each failed step here returns false instead of aborting, so that the caller can print the
    // texts before it stops.
    Result<EditDocument> document = EditDocument::parse(text);
    if (!document)
        return false;
    Result<std::shared_ptr<QuorlElement>> element = document->requireElement(offset);
    if (!element)
        return false;
    // The last name is the parameter and those before it lead to its owner: "#decoration",
    // "#border", "color" looks for "color" two blocks down.
    const std::shared_ptr<QuorlElement> owner =
        document->followBlocks(*element, path.mid(0, path.size() - 1));
    if (!owner)
        return false;
    const Value value = owner->params().value(Value(path.last()));
    // Compared as text, so the check does not ask for a particular value type.
    return !value.isNull() && valueToText(value) == u"7";
}

void checkRefusal(const Error& error)
{
    require(error.kind == kStructuralEditErrorKind,
            "a refusal that is not a structural edit error");
}

// One edit chosen by the input; the new text, or the same text when it was refused.
QString applyOne(Choices& choices, const QString& text)
{
    // Must be taken from the current text, since offsets from before an earlier edit may point
    // elsewhere.
    const std::vector<qint64> offsets = elementOffsets(text);
    const int operation = choices.next() % 12;
    const qint64 offset = chooseOffset(choices, offsets, text);
    // Starts as the unchanged text, so the operations that only read hand it back as it came.
    Result<QString> edited = text;
    switch (operation) {
    case 0: {
        const QStringList& path = paramPath(choices.next());
        edited = QuorlStructuralEdit::setParam(text, offset, path, QStringLiteral("7"));
        // A refusal or an unchanged text has nothing to read back. The path that ends in
        // "#padding" is left out too, as it names what another path uses as a block.
        if (edited && *edited != text && path.last() != u"#padding") {
            // Both reads use the offset from before the edit, so they also require that setting a
            // parameter leaves the element's start in place.
            Result<std::optional<QString>> read =
                QuorlStructuralEdit::readParam(*edited, offset, path);
            // A parameter that is absent gives an empty optional, which does not equal "7" and so
            // counts as a failure.
            const bool readsBack = read.has_value() && *read == QStringLiteral("7");
            const bool parsed = parserReads(*edited, offset, path);
            // Printed before the checks below abort, and in hex because the text can hold line
            // breaks and control characters.
            if (!readsBack || !parsed)
                std::fprintf(stderr, "set %s at %lld\nbefore: %s\nafter: %s\n",
                             qPrintable(path.join(u'/')), static_cast<long long>(offset),
                             text.toUtf8().toHex().constData(),
                             edited->toUtf8().toHex().constData());
            require(readsBack, "a parameter that was set does not read back");
            require(parsed, "the parser does not give the element the parameter that was set");
        }
        break;
    }
    case 1:
        edited = QuorlStructuralEdit::setParam(text, offset, paramPath(choices.next()),
                                               valueText(choices.next()));
        break;
    case 2:
        edited = QuorlStructuralEdit::unsetParam(text, offset, paramPath(choices.next()));
        break;
    case 3:
        // The remainder less one gives -1 to 2, so negative numbers are tried as well: byte 7
        // gives 2 and byte 4 gives -1.
        edited = QuorlStructuralEdit::setArgument(text, choices.next() % 4 - 1, offset,
                                                  valueText(choices.next()));
        break;
    case 4:
        edited = QuorlStructuralEdit::setTextLiteral(text, offset, valueText(choices.next()));
        break;
    case 5:
        edited = QuorlStructuralEdit::reorderChildren(text, choices.next() % 4 - 1, offset,
                                                      choices.next() % 4 - 1);
        break;
    case 6:
        // The two offsets are chosen independently and may name the same element.
        edited = QuorlStructuralEdit::reparent(text, choices.next() % 4 - 1,
                                               chooseOffset(choices, offsets, text), offset);
        break;
    case 7:
        edited = QuorlStructuralEdit::duplicate(text, offset);
        break;
    case 8:
        edited = QuorlStructuralEdit::duplicateInto(text, choices.next() % 4 - 1, offset,
                                                    chooseOffset(choices, offsets, text));
        break;
    case 9:
        edited = QuorlStructuralEdit::deleteElement(text, offset);
        break;
    case 10: {
        Result<QuorlStructuralEdit::RawParams> params =
            QuorlStructuralEdit::readParams(text, {}, offset);
        // The reads keep their own results, so their refusals are checked here; the check after
        // the switch sees only the edit's.
        if (!params)
            checkRefusal(params.error());
        Result<QStringList> arguments = QuorlStructuralEdit::readArguments(text, offset);
        if (!arguments)
            checkRefusal(arguments.error());
        break;
    }
    default: {
        Result<QStringList> blocks = QuorlStructuralEdit::readBlocks(text, {}, offset);
        if (!blocks)
            checkRefusal(blocks.error());
        Result<std::optional<QString>> literal = QuorlStructuralEdit::readTextLiteral(text, offset);
        if (!literal)
            checkRefusal(literal.error());
        break;
    }
    }
    if (!edited) {
        checkRefusal(edited.error());
        return text;
    }
    return *edited;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzEngine engine;
    // Three steps of at most four choices each: the operation, an offset and up to two more. A
    // further step or a hungrier operation needs a larger number, or its choices become zero.
    constexpr std::size_t kChoiceBytes = 12;
    // Also keeps the subtraction below from wrapping; an input of exactly this size edits an empty
    // text.
    if (size < kChoiceBytes)
        return 0;
    Choices choices(data, kChoiceBytes);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + kChoiceBytes),
                                     qsizetype(size - kChoiceBytes));
    for (int step = 0; step < 3; ++step)
        text = applyOne(choices, text);
    return 0;
}
