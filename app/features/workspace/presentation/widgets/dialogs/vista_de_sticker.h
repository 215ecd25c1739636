#pragma once

// A sticker message's sheet: the sticker large, whether it is animated, a favourite toggle
// and a forward button; and the cached sticker image it and the picker's tiles show.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvan {

class ImagenDeRed;
class WorkspaceController;

// A sticker from the icons' disk store (key "stk_" and the stored URL), fetched with the
// media headers, fitted inside the widget; a broken-image glyph when it cannot be loaded;
// empty when the URL gives no address. `lado` > 0 fixes the widget's size; the picture is
// decoded `decodificacion` wide (twice the side when none).
class ImagenDeSticker : public QWidget {
    Q_OBJECT
public:
    ImagenDeSticker(QString mediaUrl, int lado, QWidget* parent = nullptr,
                    std::optional<int> decodificacion = std::nullopt);

    const QString& mediaUrl() const { return mediaUrl_; }
    bool fallo() const { return fallo_; }
    bool cargada() const;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    QString mediaUrl_;
    bool fallo_ = false;
    ImagenDeRed* imagen_ = nullptr;
    QWidget* roto_ = nullptr;
};

// The sheet's content for one sticker; rebuilt when the controller notifies.
class VistaDeSticker : public QWidget {
    Q_OBJECT
public:
    VistaDeSticker(WorkspaceController* controller, QString mediaUrl, QWidget* parent = nullptr);

    void alternarFavorito();

Q_SIGNALS:
    void alReenviar();

private:
    void actualizar();

    QPointer<WorkspaceController> controller_;
    QString mediaUrl_;
    QLabel* animado_ = nullptr;
    QPushButton* favorito_ = nullptr;
    QPushButton* reenviar_ = nullptr;
};

// Opens the sheet of a sticker message; completes when it closes, true when the user chose to
// forward the message (the sheet is closed first). A message without a media URL shows nothing.
QCoro::Task<bool> mostrarVistaDeSticker(QWidget* contexto, WorkspaceController* controller,
                                        std::optional<QString> mediaUrl);

}  // namespace tolvan
