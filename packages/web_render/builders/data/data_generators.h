#pragma once

// GeneratorRunner: the data elements a native app computes at run time, computed once while a
// page compiles. JsonData loads and decodes a project data file, FilterData filters a list,
// MapValue looks a value up in its table, TimeData takes the date and time of the compile and
// GeoData reports that the web has no location. Each writes its results into the variables its
// parameters name (without notifying anyone), so the rest of the compile sees ordinary values.
//
// Datasets go into `published` (the page's data island). A FilterData whose predicate reads a
// variable the browser changes is not applied: the whole list is published and a ClientFilter
// records the predicate for the page script, which hides the items it rejects.
//
// One runner per page compile, used on the compiling engine's thread; the data loader is read one
// file at a time, in document order.

#include "base/value.h"
#include "base/value_map.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlCallbackVariable;
class QuorlElement;
class QuorlSubscribeVariable;

// A filter the browser applies: the key of the unfiltered dataset and the "where" callback.
struct ClientFilter {
    QString dataKey;
    std::shared_ptr<QuorlCallbackVariable> where;
};

class GeneratorRunner {
public:
    // Reads a project file by its project path; none for a missing or refused path.
    using DataLoader = std::function<std::optional<QString>(const QString& path)>;
    // The local date and time; tests give a fixed one.
    using Clock = std::function<QDateTime()>;

    explicit GeneratorRunner(DataLoader dataLoader, Clock clock = {});

    // Handles every generator element of the page: the root first, then every element below it
    // in document order (parents first), macro definitions left out. A failing expression of a
    // predicate or a table throws WebEvaluationFailure, which fails the page.
    void run(const QuorlElement& root);

    // The value table of a MapValue: its quoted-key parameters, then those of its `map:` object,
    // a later key replacing an earlier one in its place.
    [[nodiscard]] static std::vector<std::pair<QString, Value>>
    mapValueTable(const QuorlElement& element);

    [[nodiscard]] const ValueMap& published() const { return m_published; }
    [[nodiscard]] const std::vector<ClientFilter>& clientFilters() const { return m_clientFilters; }
    [[nodiscard]] const QSet<const QuorlSubscribeVariable*>& clientMutated() const
    {
        return m_clientMutated;
    }

private:
    void scanClientMutated(const QuorlElement& element);
    void jsonData(const QuorlElement& element);
    void filterData(const QuorlElement& element);
    void mapValue(const QuorlElement& element);
    void timeData(const QuorlElement& element);
    void publishData(const QuorlElement& element, const Value& data);
    // The dataset key of the element's "data" variable: "v" and the variable's number on this
    // page, in the order datasets are published, so a page compiles to the same data every time.
    [[nodiscard]] QString datasetKey(const QuorlSubscribeVariable& variable);

    DataLoader m_dataLoader;
    Clock m_clock;
    ValueMap m_published;
    std::vector<ClientFilter> m_clientFilters;
    QSet<const QuorlSubscribeVariable*> m_clientMutated;
    QHash<const QuorlSubscribeVariable*, int> m_datasetNumbers;
    // Keeps the numbered variables alive, so their addresses stay theirs for the page.
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> m_numbered;
};

} // namespace quorl
