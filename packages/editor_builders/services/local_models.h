#pragma once

// What the local models data element reads of the editor's local-model services and what it asks
// of them: the models the catalogue offers with their download state, the store folder, the
// user's consent to downloads, and the engine that holds a model. The plug-in's local-model
// services implement it; tests use a fake. A change notifier: it notifies after every change of
// what it answers, download progress included.
//
// Engine thread only.

#include "async/notifier.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

enum class LocalModelState { available, downloading, installed, failed };

struct LocalModel {
    QString id{};
    QString name{};
    // Bytes of the model's files; none when the catalogue does not say.
    std::optional<std::int64_t> sizeBytes{};
    LocalModelState state = LocalModelState::available;
    // Bytes done of a running download, and its total when known.
    std::int64_t bytesDone = 0;
    std::optional<std::int64_t> bytesTotal{};
    // The last failure of its download.
    QString error{};
};

// The user's answer to downloading models: none until asked.
enum class LocalModelsConsent { unasked, granted, refused };

class LocalModelServices : public ChangeNotifier {
public:
    ~LocalModelServices() override;

    [[nodiscard]] virtual const std::vector<LocalModel>& models() const = 0;
    [[nodiscard]] virtual QString storeRoot() const = 0;
    [[nodiscard]] virtual LocalModelsConsent consent() const = 0;
    // The id of the model the engine holds; none when unloaded.
    [[nodiscard]] virtual std::optional<QString> loadedModel() const = 0;

    virtual void answerConsent(bool granted) = 0;
    virtual void download(const QString& modelId) = 0;
    virtual void cancelDownload(const QString& modelId) = 0;
    virtual void remove(const QString& modelId) = 0;
    virtual void unloadEngine() = 0;
    // Lets the user pick another store folder (a folder dialog); nothing when cancelled.
    virtual void chooseStoreRoot() = 0;
};

} // namespace quorl
