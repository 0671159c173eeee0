#pragma once

// Checks of object parameters against the element vocabulary: that a "#key" object or a
// positional item is declared where it is written, that a scalar parameter is not written as an
// object, that a tagged object's tag is known and an untagged one names its variant, and that the
// object's own fields are declared (lengths where the object is padding-like). Caption cues inside
// "*Captions" are checked against the caption block's fields.
//
// Made once per element walk around the registry and the source, which must outlive it; used on
// the analysing engine's thread. Findings are warnings, except unknown_nested_param (a hint).

#include "vocabulary/builder_metadata.h"
#include "vocabulary/object_param_resolver.h"

#include <QHash>
#include <QString>

#include <vector>

namespace quorl {

class AnalysisResult;
class BuilderRegistry;
class QuorlElement;
struct SourceRange;

class ObjectParamChecks {
public:
    ObjectParamChecks(const BuilderRegistry& registry, const QString& source);

    // Checks one recorded object parameter whose recorded range is `range` and appends the
    // findings to the result's diagnostics. Anything that is not an object parameter, and any dead
    // end (no owner, an unknown owner, a descriptor that does not resolve), ends silently.
    void check(const QuorlElement& objectParam, const SourceRange& range, AnalysisResult& result);

private:
    // Where an unknown nested parameter is looked for: the list of candidates (by address), the
    // owner's name and the key.
    struct UnknownObjectKey {
        const std::vector<ParamDescriptor>* candidates = nullptr;
        QString ownerName;
        QString key;
        bool operator==(const UnknownObjectKey&) const = default;
        friend size_t qHash(const UnknownObjectKey& memoKey, size_t seed = 0)
        {
            return qHashMulti(seed, memoKey.candidates, memoKey.ownerName, memoKey.key);
        }
    };
    struct UnknownObjectTexts {
        // Keeps the candidates a resolver made for one request alive, so that no later list
        // takes their address while the memo holds it.
        ResolvedParams candidatesOwner;
        QString message;
        QString messageRu;
    };

    // The texts of an unknown nested parameter's finding, made once per key: a page repeats one
    // object under many elements of a kind, and the nearest name is the costly part.
    const UnknownObjectTexts& unknownObjectTexts(const std::vector<ParamDescriptor>& candidates,
                                                 const ResolvedParams& owner,
                                                 const QString& ownerName, const QString& key);
    void checkFields(const QuorlElement& object, const SourceRange& range,
                     const ParamDescriptor& descriptor, AnalysisResult& result) const;
    void checkFieldList(const QuorlElement& object, const SourceRange& range,
                        const std::vector<ParamDescriptor>& fields, AnalysisResult& result) const;

    const BuilderRegistry& m_registry;
    const QString& m_source;
    // The fields of a caption cue; empty when the vocabulary has no "*Captions".
    std::vector<ParamDescriptor> m_captionFields;
    QHash<UnknownObjectKey, UnknownObjectTexts> m_unknownObjectTexts;
};

} // namespace quorl
