/*
 * Compiles the sensor elements and Video in two phases that share the client lists of the page
 * state. While the page compiles, each compile function builds its content, appends a client
 * record to the list of its kind and, ScrollData apart, writes the record's position in that list
 * onto a node, which is how a record and its node are paired. Content is compiled before the
 * position is taken, because nested elements may append to the same list. resolveSensors then
 * walks the finished lists and registers start values, so it has to run after the last element is
 * compiled; a record added later would have none.
 */
#include "web_render/builders/data/sensor_compilers.h"

#include "assets/asset_ref.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/builders/lifecycle/lifecycle_slots.h"
#include "web_render/compile.h"
#include "web_render/compile_warning.h"
#include "web_render/element_read.h"
#include "web_render/media_builders.h"
#include "web_render/origin_model.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// Gives null, not a type error as outputVariable does, when the parameter holds no variable.
// Callers test the pointer to decide whether a client is needed.
VariableRef sensorOutput(const QuorlElement& element, const char16_t* name)
{
    return ElementRead::varAt(element, QString::fromUtf16(name));
}

// The number has to be the index the record is about to get, so callers read the list size before
// push_back. With two hover clients in the list the node is marked 2 and the new record lands at
// index 2.
void mark(WebNode& node, const char16_t* attribute, std::size_t number)
{
    node.attributes.set(QString::fromUtf16(attribute), QString::number(number));
}

// The first input or textarea of the subtree, the node itself first, depth first.
WebNode* firstTextInput(WebNode& root)
{
    // An explicit stack replaces recursion; the node on top is the next one in document order.
    std::vector<WebNode*> pending = {&root};
    while (!pending.empty()) {
        WebNode* node = pending.back();
        pending.pop_back();
        if (node->tag == u"input" || node->tag == u"textarea")
            return node;
        // Children go on in reverse so that the first child is popped first. For a div followed by
        // an input, the whole div is searched before the input is looked at.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            if (*child)
                pending.push_back(*child);
        }
    }
    return nullptr;
}

// The text of `src`, else `url`, else the first positional argument.
std::optional<QString> videoSource(const QuorlElement& element)
{
    // The order of the keys is the priority: an element with both `src` and `url` plays `src`. The
    // integer key 0 addresses the first positional argument.
    for (const Value& key : {Value(u"src"), Value(u"url"), Value(std::int64_t(0))}) {
        if (std::optional<QString> text = ElementRead::strAt(element, key))
            return text;
    }
    return std::nullopt;
}

// Only warns; the caller has already set the source. The test uses the path alone, in lower case,
// so a query does not hide the extension: /live/Main.M3U8?t=1 is checked as /live/main.m3u8.
void warnAdaptiveStream(WebCompiler& compiler, const QUrl& address)
{
    const QString path = address.path().toLower();
    if (path.endsWith(QLatin1String(".m3u8"))) {
        compiler.warn(web_warning::unsupportedValue,
                      QStringLiteral("Video: `.m3u8` тег `<video>` открывает сам только в Safari — "
                                     "в Chrome и Firefox такой источник не заиграет. Для сайта "
                                     "берите `.mp4`"));
    } else if (path.endsWith(QLatin1String(".mpd"))) {
        compiler.warn(web_warning::unsupportedValue,
                      QStringLiteral("Video: `.mpd` не открывает НИ ОДИН браузер — в отличие от "
                                     "`.m3u8`, у DASH нативной поддержки нет нигде. Для сайта "
                                     "берите `.mp4`"));
    }
}

// The slots compiled in the order ready, loading, error, each marked with its name and given a
// page id; loading and error start hidden.
WebNode* videoSlotLayer(WebCompiler& compiler, const LifecycleSlots& slots, WebVideoClient& client)
{
    WebPageState& page = compiler.page();
    std::vector<WebNode*> built;
    // The array fixes both the order of the nodes in the layer and the order of the records in
    // client.slots. It holds pointers into `slots`, which outlives the loop.
    const std::pair<const std::shared_ptr<QuorlElement>*, const char16_t*> order[] = {
        {&slots.ready, u"ready"}, {&slots.loading, u"loading"}, {&slots.error, u"error"}};
    for (const auto& [slot, name] : order) {
        // A slot that is absent or compiles to no node leaves neither a record nor a child.
        WebNode* node = *slot ? compiler.compileElement(**slot) : nullptr;
        if (!node)
            continue;
        node->attributes.set(QStringLiteral("data-quorl-video-slot"), QString::fromUtf16(name));
        page.addressedNodes.insert(node);
        node->scriptShown = true;
        // The display has to be read and copied before the slot is hidden below. A loading slot
        // styled flex is recorded as flex and then set to none; read afterwards, the record would
        // say none and the slot's own display would be lost. An empty optional means the slot had
        // no display style.
        const QString* display = node->styles.find(u"display");
        client.slots.push_back(WebVideoSlot{node, QString::fromUtf16(name),
                                            display ? std::optional<QString>(*display) : std::nullopt});
        if (QStringView(name) != u"ready")
            node->styles.set(QStringLiteral("display"), QStringLiteral("none"));
        built.push_back(node);
    }
    // The layer is made even when no slot produced a node. Its display of contents gives it no box
    // of its own, so the slots are laid out as if they stood directly in the overlay.
    WebNode* layer = page.nodes->make(QStringLiteral("div"));
    layer->styles.set(QStringLiteral("display"), QStringLiteral("contents"));
    layer->children = std::move(built);
    return layer;
}

} // namespace

// The keys are the element names as markup writes them. QHash::insert replaces the value of an
// equal key, so a compiler registered earlier under one of these names gives way to this one.
void addSensorCompilers(QHash<QString, ViewCompiler>& table)
{
    table.insert(QStringLiteral("PointerData"), &compilePointerData);
    table.insert(QStringLiteral("ScrollData"), &compileScrollData);
    table.insert(QStringLiteral("Focus"), &compileFocus);
    table.insert(QStringLiteral("Hovered"), &compileHovered);
    table.insert(QStringLiteral("InView"), &compileInView);
    table.insert(QStringLiteral("Video"), &compileVideo);
}

// The child is returned whether or not a client is recorded, so an element with no bound output
// still shows its content. One of the two outputs is enough for a record; the other stays null in
// it.
WebNode* compilePointerData(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* child = compiler.passthroughChild(element);
    WebPointerClient client;
    client.x = sensorOutput(element, u"x");
    client.y = sensorOutput(element, u"y");
    if (!child || (!client.x && !client.y))
        return child;
    std::vector<WebPointerClient>& clients = compiler.page().pointerClients;
    // The size is read after the child was compiled, when pointer elements deeper in it already
    // hold their numbers, and before push_back, so the id, the mark and the list index agree.
    client.id = int(clients.size());
    mark(*child, u"data-quorl-pointer", clients.size());
    clients.push_back(std::move(client));
    return child;
}

// The record has no number because no node refers to it. A missing child still drops it, even when
// an output is bound.
WebNode* compileScrollData(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* child = compiler.passthroughChild(element);
    WebScrollDataClient client;
    client.offset = sensorOutput(element, u"offset");
    client.progress = sensorOutput(element, u"progress");
    // The page's scrolling is watched, not the child: the child gets no mark.
    if (child && (client.offset || client.progress))
        compiler.page().scrollDataClients.push_back(std::move(client));
    return child;
}

// The two parameters work independently: `autofocus` changes the markup and needs no output, while
// `isFocused` adds a client and needs no text field in the child.
WebNode* compileFocus(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* child = compiler.passthroughChild(element);
    if (!child)
        return nullptr;
    // The comparison is with the exact text true; an absent parameter compares unequal and sets
    // nothing. Only the first text field receives the attribute, and a child without one is left
    // as it is.
    if (ElementRead::strAt(element, QStringLiteral("autofocus")) == u"true") {
        if (WebNode* input = firstTextInput(*child))
            input->attributes.set(QStringLiteral("autofocus"), QStringLiteral("autofocus"));
    }
    if (VariableRef focused = sensorOutput(element, u"isFocused")) {
        std::vector<WebFocusClient>& clients = compiler.page().focusClients;
        mark(*child, u"data-quorl-focus", clients.size());
        // The record is built before push_back grows the list, so the size read here is still the
        // number the node was marked with.
        clients.push_back(WebFocusClient{std::move(focused), int(clients.size())});
    }
    return child;
}

// Both a child and a bound output are required; without the output the child passes through
// unmarked and no number is used up.
WebNode* compileHovered(WebCompiler& compiler, QuorlElement& element)
{
    WebNode* child = compiler.passthroughChild(element);
    VariableRef hovered = sensorOutput(element, u"hovered");
    if (!child || !hovered)
        return child;
    std::vector<WebHoverClient>& clients = compiler.page().hoverClients;
    mark(*child, u"data-quorl-hover", clients.size());
    clients.push_back(WebHoverClient{std::move(hovered), int(clients.size())});
    return child;
}

WebNode* compileInView(WebCompiler& compiler, QuorlElement& element)
{
    // The record stays local until the child is compiled. Nested in-view elements append to the
    // same list meanwhile, and a reference to an entry in the vector could dangle when it grows.
    WebInViewClient client;
    client.once = WebCompiler::boolParam(element, QStringLiteral("once"), false);
    client.threshold = ElementRead::doubleAt(element, QStringLiteral("threshold")).value_or(0.01);
    client.visible = sensorOutput(element, u"visible");
    client.amount = sensorOutput(element, u"amount");
    WebNode* child = compiler.passthroughChild(element);
    if (!child || (!client.visible && !client.amount))
        return child;
    // The child may hold in-view elements of its own, which took the numbers after this one.
    client.id = int(compiler.page().inViewClients.size());
    // Nested elements were recorded during the child's compile and hold the lower numbers: with
    // two of them inside and none before, they are 0 and 1 and this one is 2.
    mark(*child, u"data-quorl-inview", std::size_t(client.id));
    compiler.page().inViewClients.push_back(std::move(client));
    return child;
}

// Returns a box holding the video tag and, above it, an optional overlay with the slots or the
// child. A client is recorded for every video, even one with no bound output.
WebNode* compileVideo(WebCompiler& compiler, QuorlElement& element)
{
    WebPageState& page = compiler.page();
    WebNode* video = VideoTag::build(*page.nodes, element);
    const QuorlAssetRef source = QuorlAssetRef::parse(videoSource(element));
    // Only a network address sets `src` here; for other kinds of source the tag stays as
    // VideoTag::build made it. The address is written percent-encoded, so a space in its path
    // becomes %20.
    if (const auto* network = source.as<QuorlNetworkAsset>()) {
        video->attributes.set(QStringLiteral("src"), network->uri.toString(QUrl::FullyEncoded));
        warnAdaptiveStream(compiler, network->uri);
    }
    const QuorlElementRef playback = ElementRead::objAt(element, QStringLiteral("playback"));
    if (playback) {
        // HTML boolean attributes count by their presence, whatever their value, so a false flag
        // must leave the attribute out altogether.
        for (const char16_t* flag : {u"loop", u"muted", u"autoplay"}) {
            if (WebCompiler::boolParam(*playback, QString::fromUtf16(flag), false))
                video->attributes.set(QString::fromUtf16(flag), QString());
        }
        if (WebCompiler::boolParam(*playback, QStringLiteral("background"), false))
            video->attributes.set(QStringLiteral("data-quorl-video-background"), QString());
    }
    // Controls are on unless `playback` turns them off: a missing `playback` and one without
    // `controls` both give true. The result also decides below whether the overlay takes pointer
    // events.
    const bool controls =
        playback ? WebCompiler::boolParam(*playback, QStringLiteral("controls"), true) : true;
    if (controls)
        video->attributes.set(QStringLiteral("controls"), QString());

    WebVideoClient client;
    WebNode* overlayContent = nullptr;
    // Lifecycle slots take precedence, and the plain child is compiled only when the element has
    // none. Either may contain further videos, so the id is taken only afterwards: one video
    // nested in a slot gets 0 and this one 1.
    if (const std::unique_ptr<LifecycleSlots> slots = lifecycleSlots(element))
        overlayContent = videoSlotLayer(compiler, *slots, client);
    else
        overlayContent = compiler.passthroughChild(element);

    client.id = int(page.videoClients.size());
    client.status = sensorOutput(element, u"status");
    client.position = sensorOutput(element, u"position");
    client.duration = sensorOutput(element, u"duration");
    client.play = sensorOutput(element, u"play");
    client.pause = sensorOutput(element, u"pause");
    client.seek = sensorOutput(element, u"seek");
    video->attributes.set(QStringLiteral("data-quorl-video"), QString::number(client.id));
    // Has to be read before the move on the next line, which takes the slot list away with the
    // record.
    const bool hasSlots = !client.slots.empty();
    page.videoClients.push_back(std::move(client));

    WebNode* box = page.nodes->make(QStringLiteral("div"));
    box->styles = VideoTag::boxStyles(element);
    box->children.push_back(video);
    if (overlayContent) {
        WebNode* overlay = page.nodes->make(QStringLiteral("div"));
        overlay->styles.set(QStringLiteral("position"), QStringLiteral("absolute"));
        overlay->styles.set(QStringLiteral("inset"), QStringLiteral("0"));
        // The overlay lies over the browser's own controls, so with controls on it lets clicks
        // through to them. Without controls it receives the clicks itself.
        if (controls)
            overlay->styles.set(QStringLiteral("pointer-events"), QStringLiteral("none"));
        // No element is compiled after the record was pushed, so the last entry is still this
        // video and the overlay carries the same number as its tag.
        if (hasSlots)
            overlay->attributes.set(QStringLiteral("data-quorl-video-slots"),
                                    QString::number(page.videoClients.back().id));
        overlay->children.push_back(overlayContent);
        box->children.push_back(overlay);
    }
    return box;
}

// Unbound outputs are not filtered here: a client with only `visible` bound passes a null pointer
// for `amount`.
void resolveSensors(WebCompiler& compiler, OriginModel& origins)
{
    WebPageState& page = compiler.page();
    for (const WebInViewClient& client : page.inViewClients) {
        origins.addClientData(client.visible, Value(false));
        origins.addClientData(client.amount, Value(std::int64_t(0)));
    }
    for (const WebVideoClient& client : page.videoClients) {
        origins.addClientData(client.status, Value(u"idle"));
        origins.addClientData(client.position, Value(std::int64_t(0)));
        // Position starts at 0 but duration at null, so markup can tell a length not yet known
        // from a length of zero.
        origins.addClientData(client.duration, Value());
        origins.addClientData(client.play, Value());
        origins.addClientData(client.pause, Value());
        origins.addClientData(client.seek, Value());
    }
    for (const WebHoverClient& client : page.hoverClients)
        origins.addClientData(client.hovered, Value(false));
    for (const WebFocusClient& client : page.focusClients)
        origins.addClientData(client.focused, Value(false));
    for (const WebScrollDataClient& client : page.scrollDataClients) {
        origins.addClientData(client.offset, Value(std::int64_t(0)));
        origins.addClientData(client.progress, Value(std::int64_t(0)));
    }
    for (const WebPointerClient& client : page.pointerClients) {
        origins.addClientData(client.x, Value(std::int64_t(0)));
        origins.addClientData(client.y, Value(std::int64_t(0)));
    }
}

} // namespace quorl
