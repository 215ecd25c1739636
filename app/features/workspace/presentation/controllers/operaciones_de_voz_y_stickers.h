#pragma once

#include "features/workspace/presentation/controllers/send/grabacion_de_nota.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// The operations of WorkspaceController on voice notes (recording, preview, playback and
// the chain) and on the user's sticker collection. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's services
// NotasDeVoz and ColeccionDeStickers (workspace_controller_voice.cpp).
class OperacionesDeVozYStickers {
public:
    // Inline recording: hold to record, slide left to cancel, slide up to lock.
    void startInlineRecording();
    void updateInlineRecordingDrag(double dx);
    void updateInlineRecordingDragY(double dy);
    // The button was released: the seconds to send, or none; and whether it was cancelled.
    ResultadoDeSoltar stopInlineRecording();
    ResultadoDeSoltar cancelInlineRecording();
    // After a release with seconds: stops the recorder and sends the file to the chat that
    // is active now, when it holds at least 256 bytes; otherwise the reply target returns.
    QCoro::Task<void> sendRecordedAudio(int seconds);
    // After a cancelled release: the recorder is cancelled and its file deleted.
    QCoro::Task<void> discardRecording();
    // Locked recording and its preview.
    QCoro::Task<void> stopLockedToPreview();
    QCoro::Task<void> cancelLockedRecording();
    void playPreview();
    QCoro::Task<void> sendPreview();
    QCoro::Task<void> discardPreview();
    // The last input levels (at most 48) for the live waveform.
    std::vector<double> liveAmplitudes() const;
    // Demo mode: a voice note with that label and a fake upload.
    void sendAudioMessage(int seconds, const QString& label);

    bool isRecordingInline() const;
    bool isRecordingLocked() const;
    bool recordingCancelled() const;
    bool isRecordingPreview() const;
    int inlineRecordingSeconds() const;
    double recordingDragX() const;
    double recordingDragY() const;
    std::optional<QString> previewPath() const;
    std::optional<int> previewSeconds() const;
    std::optional<QString> rutaDeGrabacion() const;

    // Playback of the open chat's voice notes (indices into the active chat's messages).
    void playChatAudio(int index, int seconds);
    void stopChatAudio();
    void pauseChatAudio();
    void seekChatAudio(int index, double fraction, int noteSeconds);
    std::optional<int> playingChatAudioIndex() const;
    std::optional<int> loadingChatAudioIndex() const;
    int chatPlaybackSeconds() const;
    double chatPlaybackProgress() const;
    int duracionDeNota() const;
    // The paused note of the active chat.
    std::optional<int> audioEnPausaIndex() const;
    // The note whose speed control stays shown for a while after it was paused, while its
    // chat is open.
    std::optional<int> velocidadEnGraciaIndex() const;

    // The user's sticker collection.
    const QStringList& misStickers() const;
    bool stickersCargados() const;
    QCoro::Task<void> loadStickers(bool forzar = false);
    QCoro::Task<std::optional<QString>> uploadSticker(QByteArray bytes, std::optional<QRect> recorte = std::nullopt);
    bool tengoSticker(const std::optional<QString>& mediaUrl) const;
    bool esStickerFavorito(const std::optional<QString>& mediaUrl) const;
    QCoro::Task<bool> adoptSticker(QString mediaUrl);
    QCoro::Task<bool> marcarStickerFavorito(QString mediaUrl, bool favorito);

protected:
    OperacionesDeVozYStickers() = default;
    ~OperacionesDeVozYStickers() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
};

}  // namespace tolvan
