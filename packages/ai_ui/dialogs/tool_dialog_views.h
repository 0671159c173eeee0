#pragma once

// What the tool dialogs need of the views that the tools' handlers create and run: the view's
// texts for the native bodies and its handling of the dialog document's action strings (each
// prefixed by its view: "imagegen:", "voicecast:", "musiccast:", "cutout:", "rig:").
//
// The views belong to their handlers; engine thread only.

#include "async/task.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorl {

class ImageGenerationView {
public:
    virtual ~ImageGenerationView() = default;
    [[nodiscard]] virtual QString prompt() const = 0;
    [[nodiscard]] virtual double price() const = 0;
    [[nodiscard]] virtual std::optional<QByteArray> previewBytes(const QString& key) const = 0;
    // Completes with whether the view took the action.
    [[nodiscard]] virtual Task<bool> handleAction(QString action) = 0;
    [[nodiscard]] virtual bool closesOn(const QString& action) const = 0;
};

class VoiceCastingView {
public:
    virtual ~VoiceCastingView() = default;
    [[nodiscard]] virtual QString name() const = 0;
    virtual void handleAction(const QString& action) = 0;
};

class MusicCastingView {
public:
    virtual ~MusicCastingView() = default;
    virtual void handleAction(const QString& action) = 0;
};

class CutoutView {
public:
    virtual ~CutoutView() = default;
    // The picture's project-relative path.
    [[nodiscard]] virtual QString relativePath() const = 0;
    virtual void handleAction(const QString& action) = 0;
};

class CharacterRigView {
public:
    virtual ~CharacterRigView() = default;
    [[nodiscard]] virtual QString characterName() const = 0;
    virtual void handleAction(const QString& action) = 0;
};

} // namespace quorl
