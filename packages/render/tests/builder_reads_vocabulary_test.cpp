// What each built element's builder reads against what its descriptor in the packaged vocabulary
// declares, both ways: a parameter read but not declared is flagged by the analyzer on valid
// pages, one declared but never read passes silently and does nothing.

#include "stub_hosts.h"

#include "async/event_waits.h"
#include "render/built_builders.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Read for every element by the pipeline, not by the builders.
const QSet<QString> kPipelineParams = {u"key"_qs, u"if"_qs, u"id"_qs};

// Declared parameters a builder reads only in a state the probe does not reach, each with why.
const QHash<QString, QString> kReadOnlySometimes = {
    // The shape paint of the shared paint vocabulary: *Text draws with its own look.
    {u"*Text.antiAlias"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.blendMode"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.blur"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.cap"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.draw"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.fill"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.gradientAngle"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.gradientFrom"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.gradientTo"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.join"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Text.stroke"_qs, u"a shape's paint; a text has its own look"_qs},
    {u"*Transform.z"_qs, u"read when a group orders its children by depth"_qs},
    {u"*Clip.z"_qs, u"read when a group orders its children by depth"_qs},
    {u"*Clip.d"_qs, u"read for the shape \"path\" only"_qs},
    {u"*Stack.z"_qs, u"read when a group orders its children by depth"_qs},
    {u"*Layer.z"_qs, u"read when a group orders its children by depth"_qs},
    {u"*Animated.curve"_qs, u"read while a transition runs"_qs},
    {u"*Animated.duration"_qs, u"read while a transition runs"_qs},
    {u"*Animated.lerp"_qs, u"read while a transition runs"_qs},
    {u"*Animated.to"_qs, u"read when a controller command aims at the end of the range"_qs},
    {u"*Sound.src"_qs, u"read by the scene's audio mix"_qs},
    {u"*Sound.gain"_qs, u"read by the scene's audio mix"_qs},
    {u"*Sound.duck"_qs, u"read by the scene's audio mix"_qs},
    {u"*Sound.fadeIn"_qs, u"read by the scene's audio mix"_qs},
    {u"*Sound.fadeOut"_qs, u"read by the scene's audio mix"_qs},
    {u"*Sound.role"_qs, u"read by the scene's audio mix"_qs},
    {u"*Sound.trim"_qs, u"read by the scene's audio mix"_qs},
    {u"*Footage.gain"_qs, u"read by the scene's audio mix"_qs},
    {u"*Footage.duck"_qs, u"read by the scene's audio mix"_qs},
    {u"*Footage.fadeIn"_qs, u"read by the scene's audio mix"_qs},
    {u"*Footage.fadeOut"_qs, u"read by the scene's audio mix"_qs},
    {u"*Footage.role"_qs, u"read by the scene's audio mix"_qs},
    {u"*Footage.mute"_qs, u"read by the scene's audio mix"_qs},
    {u"*Footage.alpha"_qs, u"read when the host's frame source gives frames"_qs},
    {u"*Footage.fit"_qs, u"read when the host's frame source gives frames"_qs},
    {u"*Footage.focusX"_qs, u"read when the host's frame source gives frames"_qs},
    {u"*Footage.focusY"_qs, u"read when the host's frame source gives frames"_qs},
    {u"*Footage.speed"_qs, u"read when the host's frame source gives frames"_qs},
    {u"*Footage.trim"_qs, u"read when the host's frame source gives frames"_qs},
    {u"*Scene.duration"_qs, u"read when the playing scene ticks"_qs},
    {u"*Scene.loop"_qs, u"read when the playing scene ticks"_qs},
    {u"Theme.mode"_qs, u"read only where the host has installed a theme controller"_qs},
    {u"Consent.acceptAll"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"Consent.allow"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"Consent.analytics"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"Consent.deny"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"Consent.goal"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"Consent.marketing"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"Consent.necessary"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"Consent.open"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"Consent.rejectAll"_qs, u"an output of the web page's consent element; the native one has none"_qs},
    {u"HtmlEmbed.#0"_qs, u"the HTML the web page embeds; the native renderer shows none"_qs},
    {u"Script.isolate"_qs, u"read by the web compiler only"_qs},
    {u"QuorlScroll.itemBuilder"_qs, u"a template: the @Macros child of this id"_qs},
    {u"QuorlScroll.selectorBuilder"_qs, u"a template: the @Macros child of this id"_qs},
    {u"QuorlScroll.separatorBuilder"_qs, u"a template: the @Macros child of this id"_qs},
    {u"QuorlScroll.underlayBuilder"_qs, u"a template: the @Macros child of this id"_qs},
    {u"Clipboard.duration"_qs, u"read when the copy action runs"_qs},
    {u"Clipboard.icon"_qs, u"read when the copy action runs"_qs},
    {u"Clipboard.iconFont"_qs, u"read when the copy action runs"_qs},
    {u"Clipboard.message"_qs, u"read when the copy action runs"_qs},
    {u"Clipboard.text"_qs, u"read when the copy action runs"_qs},
    {u"DataTable.columnSpacing"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.dataRowColor"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.dataRowMaxHeight"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.dataRowMinHeight"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.dividerThickness"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.headingRowColor"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.headingRowHeight"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.horizontalMargin"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.showCheckboxColumn"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.sortAscending"_qs, u"read only when a child is a column"_qs},
    {u"DataTable.sortColumnIndex"_qs, u"read only when a child is a column"_qs},
    {u"Divider.width"_qs, u"the vertical divider's, read only when \"axis\" is \"vertical\""_qs},
    {u"Image.currentColor"_qs, u"read for SVG pictures only"_qs},
    {u"Image.headers"_qs, u"read for network pictures only"_qs},
    {u"Popover.align"_qs, u"read only when an \"anchor\" child is there"_qs},
    {u"Popover.anchor"_qs, u"read only when an \"anchor\" child is there"_qs},
    {u"Popover.constraints"_qs, u"read only when an \"anchor\" child is there"_qs},
    {u"Popover.matchAnchorWidth"_qs, u"read only when an \"anchor\" child is there"_qs},
    {u"Popover.offset"_qs, u"read only when an \"anchor\" child is there"_qs},
    {u"Popover.onDismiss"_qs, u"read only when an \"anchor\" child is there"_qs},
    {u"Popover.open"_qs, u"read only when an \"anchor\" child is there"_qs},
    {u"Records.count"_qs, u"read only when a collection is named"_qs},
    {u"Records.data"_qs, u"read only when a collection is named"_qs},
    {u"Records.error"_qs, u"read only when a collection is named"_qs},
    {u"Records.includeDeleted"_qs, u"read only when a collection is named"_qs},
    {u"Records.loaded"_qs, u"read only when a collection is named"_qs},
    {u"Repeat.count"_qs, u"read from the element itself by the child expansion"_qs},
    {u"Repeat.values"_qs, u"read from the element itself by the child expansion"_qs},
    {u"SegmentedButton.multiSelectionEnabled"_qs, u"read only when a child is a segment"_qs},
    {u"SegmentedButton.onSelectionChanged"_qs, u"read only when a child is a segment"_qs},
    {u"SegmentedButton.selected"_qs, u"read only when a child is a segment"_qs},
    {u"SegmentedButton.showSelectedIcon"_qs, u"read only when a child is a segment"_qs},
    {u"SegmentedButton.style"_qs, u"read only when a child is a segment"_qs},
    {u"Stepper.currentStep"_qs, u"read only when a child is a step"_qs},
    {u"Stepper.onStepCancel"_qs, u"read only when a child is a step"_qs},
    {u"Stepper.onStepContinue"_qs, u"read only when a child is a step"_qs},
    {u"Stepper.onStepTapped"_qs, u"read only when a child is a step"_qs},
    {u"Stepper.type"_qs, u"read only when a child is a step"_qs},
    {u"TextFormField.onSubmitted"_qs,
     u"read by the web compiler only; a native form field submits through its form"_qs},
};

// The rest of the first line and the children with which an element reads all it reads: those
// that build nothing (and read no further) without an item, a label, a title or an extent.
const QHash<QString, QString> kContentForAllReads = {
    {u"*Clip"_qs, u" shape:'rrect' radius:4 viewBox:[2, 2] units:'px'\n  *Rect z:1\n"_qs},
    {u"*Transform"_qs, u" pivot:[0.5, 0.5]\n  *Rect\n"_qs},
    {u"*Line"_qs, u" color:'#ff0000'\n"_qs},
    {u"*Text"_qs, u" 'Hi' size:0.1 shadowColor:'#000000' shadowOffset:2 shadowBlur:1\n"_qs},
    // A sprite reads its placement once it has a picture: an inline one decodes at once.
    {u"*Sprite"_qs,
     u" grid:[2, 1] count:2 fps:1 src:'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAAB"
     u"CAIAAAB7QOjdAAAADUlEQVR4nGP4z8AARAAI/gH/xp559wAAAABJRU5ErkJggg=='\n"_qs},
    {u"*Points"_qs, u" values:[1, 2] mode:'scatter' color:'#ff0000'\n"_qs},
    {u"*Polygon"_qs, u" points:[0, 0, 1, 1] closed:false color:'#ff0000'\n"_qs},
    {u"*Path"_qs, u" d:'M0 0 L1 1' color:'#ff0000' fillRule:'evenOdd'\n"_qs},
    {u"*Track"_qs, u" value:$v distance:$v heading:$v air:$v curve:'linear'\n"
                   u"  *Keyframe at:0 v:0\n  *Keyframe at:1 v:1\n"_qs},
    {u"*Captions"_qs, u" cues:[[start: 0, end: 1, text: 'Hi']] now:0.5\n"_qs},
    {u"ActionChip"_qs, u"\n  Text 'c' id:label\n"_qs},
    {u"BottomNavigationBar"_qs, u"\n  Text 'c' id:item\n"_qs},
    {u"Chip"_qs, u"\n  Text 'c' id:label\n"_qs},
    {u"ChoiceChip"_qs, u"\n  Text 'c' id:label\n"_qs},
    {u"CupertinoListTile"_qs, u"\n  Text 'c' id:title\n"_qs},
    {u"CupertinoPicker"_qs, u" itemExtent:32\n  Text 'c'\n"_qs},
    {u"CupertinoTabBar"_qs, u"\n  Text 'c' id:item\n"_qs},
    {u"FilterChip"_qs, u"\n  Text 'c' id:label\n"_qs},
    {u"HttpData"_qs, u" url:'https://example.com/items.json'\n"_qs},
    {u"InputChip"_qs, u"\n  Text 'c' id:label\n"_qs},
    {u"JsonData"_qs, u" src:'data/items.json'\n"_qs},
    {u"NavigationBar"_qs, u"\n  Text 'c' id:destination\n"_qs},
    {u"NavigationRail"_qs, u"\n  Text 'c' id:destination\n"_qs},
};

// Declared parameters that the element is meant to take and its builder does not read yet:
// faults of the builders, listed so that no new one slips in. Remove a line when its builder
// reads the parameter.
const QStringList kBuilderDoesNotReadYet = {
    u"Text.selectionColor"_qs,
    u"CircleAvatar.backgroundImage"_qs,
    u"CircleAvatar.foregroundImage"_qs,
    // The toolkit's slivers take no part in the semantics tree yet.
    u"SliverOpacity.alwaysIncludeSemantics"_qs,
    u"SliverVisibility.maintainSemantics"_qs,
};

// The eight list and grid elements share one descriptor with the parameters of the whole family;
// each reads the part its own form takes (a lazy form only once it has an item template), so for
// them only reads the descriptor lacks are checked.
const QSet<QString> kSharedListDescriptor = {
    u"GridView"_qs,   u"GridView.builder"_qs,   u"ListView"_qs,   u"ListView.builder"_qs,
    u"SliverGrid"_qs, u"SliverGrid.builder"_qs, u"SliverList"_qs, u"SliverList.builder"_qs,
};

// The packaged vocabulary, loaded on its own engine.
std::shared_ptr<const BuilderRegistry> loadPackagedVocabulary()
{
    // The engine is declared before its scope, so the scope ends first when the function returns.
    // The registry is handed out as a shared pointer and outlives both.
    EngineContext engine;
    EngineContext::Scope scope(engine);
    // Resetting before the load makes this test start a load of its own and not depend on what an
    // earlier test in the same process left in the loader.
    BuilderRegistryLoader::resetForTests();
    // Two layers are needed: an empty optional means that the load has not answered yet, while the
    // Result inside it tells success from failure.
    std::optional<Result<std::shared_ptr<const BuilderRegistry>>> result;
    auto loading = BuilderRegistryLoader::loadAutoDetect().then(
        [&](Result<std::shared_ptr<const BuilderRegistry>> loaded) { result = loaded; });
    QDeadlineTimer deadline(10000);
    // The answer arrives through the event loop, so waiting has to process events. The loop ends
    // with the first answer, good or bad, or after 10 seconds, and waits up to 10 ms a round.
    while (!result && !deadline.hasExpired())
        processEventsOrWait(10);
    // A fatal assertion can't be used in a function that returns a value, so this only records the
    // failure and the function goes on.
    EXPECT_TRUE(result && *result) << "the packaged vocabulary did not load";
    // The first star unwraps the optional and the second the Result. On failure the caller gets an
    // empty registry rather than a null pointer, and then stops at the first element for which it
    // finds no descriptor.
    return result && *result ? **result : std::make_shared<const BuilderRegistry>();
}

// The keys a page's first element had read while it was built, as "name" or "#index".
class ReadsProbe {
public:
    explicit ReadsProbe(tk::ViewTester& tester)
        : m_tester(tester)
    {}

    // Parses the page, builds its first element in a mounted tree and returns the keys read under
    // elementName in the meantime. The recorder is in place only between its two setter calls, so
    // everything that should count, parsing included, has to happen between them.
    QSet<QString> readsOf(const QString& elementName, const QString& source)
    {
        QSet<QString> reads;
        // The recorder refers to the local set and to the name by reference, so it must be taken
        // out again before this function returns.
        QuorlParams::setReadRecorder([&](const QString& name, const Value& key) {
            // The children in the probe pages read parameters too, and a Text child must not add
            // its reads to the element under test. The match is by name and not by instance, so a
            // child of the same kind would be counted as well.
            if (name != elementName)
                return;
            // Named keys are kept as written and positional ones get a hash, so a read of index 0
            // becomes "#0". The descriptor's positional parameters are written the same way, which
            // lets the two sets be subtracted. Keys of other types are left out.
            if (key.isString())
                reads.insert(key.toString());
            else if (key.isInt())
                reads.insert(u'#' + QString::number(key.toInt()));
        });
        const std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(source);
        // Only the first top-level element is built. A page that parses to nothing gives a null
        // element, which ends in an empty box and an empty set of reads.
        QuorlElementRef element = root->children().empty() ? nullptr : root->children().front();
        // The element is built inside a Builder so that it is created as part of a mounted tree
        // and not on its own. The lambda keeps its own reference to the element, as the tree stays
        // in the tester after this function has returned.
        m_tester.pumpView(
            tk::make<tk::Builder>({.builder = [element](tk::BuildContext&) -> tk::ViewPtr {
                tk::ViewPtr view = element ? buildWidgetFromQuorlElement(element) : nullptr;
                // An element may build no view at all. The empty box keeps the tree valid, and the
                // reads made up to that point still count.
                return view ? view : tk::SizedBox::shrink();
            }}));
        // From here on reads made by the tree that is still mounted are no longer recorded, and no
        // reference to the local set is left behind.
        QuorlParams::setReadRecorder({});
        return reads;
    }

private:
    tk::ViewTester& m_tester;
};

// A set has no fixed order, so the names are sorted to make failure messages the same from run to
// run. Comparing the sorted list with an empty one also makes the message show the names at fault.
QStringList sortedList(const QSet<QString>& names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

// For each built element the test gathers the declared parameters from its descriptor and the read
// ones from three or four probe pages, then subtracts the sets both ways. What is left after the
// exemption tables must be empty. A new builder parameter therefore needs a line in the descriptor
// and a probe page that reaches the read, or else an entry in one of the tables with its reason.
TEST(BuilderReadsVocabularyTest, EveryBuiltElementReadsWhatItsDescriptorDeclares)
{
    // Loaded before the tester exists, so the loader's temporary engine and its scope are gone by
    // the time views are built.
    const std::shared_ptr<const BuilderRegistry> vocabulary = loadPackagedVocabulary();
    tk::ViewTester tester;
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    // Elements that work on storage, records or HTTP get stub hosts, so that their builders have a
    // host to go through while they are probed. The hooks are reached through the register and
    // must be set before the first probe builds anything.
    hooks.storage = std::make_shared<NoStorage>();
    hooks.httpHeaders = std::make_shared<NoHeaders>();
    hooks.dataLoader = std::make_shared<NoData>();
    hooks.recordStore = std::make_shared<NoRecords>();
    hooks.httpClient = std::make_shared<NoHttp>();
    ReadsProbe probe(tester);
    int compared = 0;
    for (const QString& name : QuorlRegister::instance().names()) {
        // The register may also hold names that have no built-in builder; those have no place in
        // this comparison and are not counted.
        if (!makeBuiltBuilder(name))
            continue;
        const BuilderMetadata* descriptor = vocabulary->getBuilder(name);
        // A built element without a descriptor ends the whole test here, as there is nothing to
        // compare it with and the code below uses the pointer.
        ASSERT_TRUE(descriptor) << name.toStdString();
        QSet<QString> declared;
        // Grows into a page line that names each declared parameter with an empty value, for
        // example "Divider axis:null width:null".
        QString everyParam = name;
        for (const ParamDescriptor& param : descriptor->params) {
            if (param.isPositional) {
                // A positional parameter is stored under its index, with 0 when the descriptor
                // gives none, so it matches the "#0" the recorder writes. It has no name to write
                // in front of a null and so stays out of the generated line; the later page with
                // 'star' in front covers the first position.
                declared.insert(u'#' + QString::number(param.index.value_or(0)));
                continue;
            }
            declared.insert(param.name);
            // The pipeline's own parameters are declared but not written on the page, as a null
            // "if" or "key" would act on the element before its builder is reached.
            if (!kPipelineParams.contains(param.name))
                everyParam += u' ' + param.name + u":null";
        }
        // Once bare, once with every declared parameter present but empty, so that reads that
        // depend on another parameter being absent happen too.
        QSet<QString> read = probe.readsOf(name, name + u'\n');
        // The results are united because each page reaches other branches: a builder may read one
        // parameter only when another is absent, or only when it is present. A read on any one
        // page is enough.
        read.unite(probe.readsOf(name, everyParam + u'\n'));
        // With a value in front and a child, for the reads that wait for content.
        read.unite(probe.readsOf(name, name + u" 'star'\n  Text 'c'\n"_qs));
        // The content is joined directly to the element's name, so each entry in the table has to
        // start with a space, for more of the first line, or with a line break, for children only.
        if (kContentForAllReads.contains(name))
            read.unite(probe.readsOf(name, name + kContentForAllReads.value(name)));
        ++compared;

        // With a, b and key declared and a and c read, c is left as undeclared and b as unread.
        // The pipeline's parameters are taken out of both results, whether or not a descriptor
        // lists them.
        QSet<QString> undeclared = read - declared - kPipelineParams;
        QSet<QString> unread = declared - read - kPipelineParams;
        // Clearing only the unread set keeps the other direction in force: a read that the shared
        // descriptor lacks still fails for these elements.
        if (kSharedListDescriptor.contains(name))
            unread.clear();
        // Both tables are walked for each element. An entry is split at its first dot, so
        // "*Text.blur" belongs to "*Text" and exempts "blur". This works for element names without
        // a dot; the dotted forms are handled by the shared-descriptor set above. Entries affect
        // only the unread side and can't excuse an undeclared read.
        for (const QString& param : kReadOnlySometimes.keys() + kBuilderDoesNotReadYet) {
            if (param.section(u'.', 0, 0) == name)
                unread.remove(param.section(u'.', 1));
        }
        // A descriptor with dynamic parameters accepts names it does not list, so reading such a
        // name is no mismatch. Its declared parameters must still be read, which the check below
        // covers.
        if (!descriptor->dynamicParams) {
            EXPECT_EQ(sortedList(undeclared), QStringList())
                << name.toStdString() << " reads parameters its descriptor does not declare";
        }
        // These checks don't stop the loop, so a single run lists the mismatches of every element
        // it gets to.
        EXPECT_EQ(sortedList(unread), QStringList())
            << name.toStdString() << " declares parameters its builder never reads";
    }
    // Without this the test would pass with nothing compared if the register were empty or every
    // name were skipped. The bound is a low floor, not the exact number of elements.
    EXPECT_GT(compared, 20);
    // The probes feed null values and odd content on purpose. The issues this raised in the tester
    // are taken and dropped, as only the reads matter to this test.
    tester.takeIssues();
}

} // namespace
} // namespace quorl::testing
