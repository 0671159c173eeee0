#pragma once

// What the data and service elements of a page leave for the page script: HTTP data clients and
// request headers, filters and mapped values the browser applies, sessions and the variables that
// receive the page address's query. The element compilers fill these records in document order;
// the resolve step registers their variables as client data; the page script writer turns them
// into fetch functions, effects and service objects.
//
// Part of the compiler's per-page state (WebPageState::data), made fresh for every page.

#include "base/value.h"
#include "web_render/builders/data/data_generators.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlSubscribeVariable;
class WebNode;

// One HttpData element with a "url": what it fetches, how, and the variables it publishes to.
struct WebHttpClient {
    using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

    // The page's HTTP data counter, from 0 on every page.
    int index = 0;
    // An expression, or the fixed address text.
    Value url;
    QString method = QStringLiteral("GET");
    // An expression, a fixed value, or none.
    std::optional<Value> body;
    bool cache = false;
    std::int64_t debounceMs = 300;
    bool immediate = true;
    bool watch = true;
    VariableRef data;
    VariableRef loaded;
    VariableRef error;
    VariableRef errorData;
    VariableRef status;
    VariableRef refresh;
    VariableRef pending;
};

// One request header of the page: the header name and a text or an expression.
struct WebHttpHeader {
    QString name;
    Value value;
};

// A MapValue whose input may change in the browser: the page script maps it again.
struct WebMapValueClient {
    std::shared_ptr<QuorlSubscribeVariable> to;
    // A variable or an expression; null for any other input.
    Value input;
    std::vector<std::pair<QString, Value>> table;
    bool hasDefault = false;
    Value defaultValue;
    Value buildValue;
    // Filled by the resolve step: the variables the input reads; empty means no client.
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> inputs;
};

// One Session element: its configuration as a script object, the variables it publishes and
// receives actions in, and its three slots with the display each had as compiled.
struct WebSessionOnPage {
    using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

    QString configuration;
    VariableRef user;
    VariableRef signedIn;
    VariableRef status;
    VariableRef error;
    VariableRef accessToken;
    VariableRef csrfToken;
    VariableRef pending;
    VariableRef signIn;
    VariableRef signOut;
    VariableRef refresh;
    VariableRef acceptPair;
    WebNode* loadingNode = nullptr;
    WebNode* signedOutNode = nullptr;
    WebNode* readyNode = nullptr;
    QHash<const WebNode*, std::optional<QString>> displays;
};

struct WebDataServices {
    // Filters the build-time generators left to the browser.
    std::vector<ClientFilter> clientFilters;
    std::vector<WebHttpClient> httpClients;
    int httpClientCount = 0;
    std::vector<WebHttpHeader> httpHeaders;
    std::vector<WebMapValueClient> mapValueClients;
    std::vector<WebSessionOnPage> sessions;
    // The variables bound to `query` of RouteData elements.
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> routeQueryVars;
};

} // namespace quorl
