#pragma once

// The composer's emoji and sticker sheet (`WorkspaceDialogs.showEmojiPicker`): a close bar
// ("Podés elegir varios", and "Volver al teclado" that closes it and gives the focus back to
// the message field), two tabs, the shared emoji picker (loaded on demand) bound to the
// message field, a line edit or a plain-text editor (it stays open, so several emoji go in
// one after the other) and the sticker picker. Choosing a
// sticker closes the sheet; the caller then sends it.

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

class QKeyEvent;
class QStackedWidget;
class QToolButton;

namespace tolvan {

class ElegidorDeImagenes;
class FrenteDeEmojis;
class WorkspaceController;

class HojaDeEmojis : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAncho = 360;
    static constexpr int kAlto = 368;

    // `mensaje`: a QLineEdit or a QPlainTextEdit (or none).
    HojaDeEmojis(QWidget* mensaje, WorkspaceController& controller, std::shared_ptr<ElegidorDeImagenes> elegidor,
                 QWidget* parent = nullptr);
    FrenteDeEmojis* selector() const { return selector_; }
    // 0: emoji, 1: stickers.
    void setPestana(int pestana);
    int pestana() const;

Q_SIGNALS:
    void stickerElegido(const QString& url);
    void tecladoPedido();

protected:
    // A letter typed on the close bar or the tabs goes to the emoji search.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QStackedWidget* pestanas_ = nullptr;
    QToolButton* botones_[2] = {};
    FrenteDeEmojis* selector_ = nullptr;
};

// Opens the sheet anchored to the emoji button (a bottom sheet on narrow windows); answers
// the chosen sticker's URL, or nothing when it closed otherwise.
QCoro::Task<std::optional<QString>> showEmojiPicker(QWidget* contexto, QWidget* mensaje, QWidget* ancla,
                                                    WorkspaceController& controller,
                                                    std::shared_ptr<ElegidorDeImagenes> elegidor = nullptr);

}  // namespace tolvan
