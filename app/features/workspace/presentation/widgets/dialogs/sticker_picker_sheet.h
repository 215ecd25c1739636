#pragma once

// The stickers tab of the composer's emoji-and-sticker menu: the user's favourites, the rest
// of their collection and the built-in pack, an add button that makes a sticker from a
// picture, and per own sticker (long press or right click) a favourite toggle and removal.
// The collection, favourites and animated set are the workspace controller's; the sheet
// rebuilds when they change.

#include "core/ui/iconos/icono.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class ElegidorDeImagenes;
class WorkspaceController;

// One section of the list, in order.
struct SeccionDeStickers {
    enum class Tipo { favoritos, mios, pack, vacio };
    Tipo tipo;
    QStringList elementos;  // stored URLs, or pack names for the pack
    bool operator==(const SeccionDeStickers&) const = default;
};

// Columns and tile side of a grid for a list this wide: tiles at most 76 wide, 8 apart and
// 16 from the sides.
struct MedidaDeGrilla {
    int columnas = 1;
    double lado = 0;
};

class StickerPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kLadoMaximo = 76;

    // The 24 pack stickers in the order they are shown.
    static const QStringList& nombresDelPack();
    // The pack's image files are read from this folder (the program's assets folder); the
    // pack's relative paths are taken inside it.
    static void setCarpetaDeRecursos(const QString& carpeta);
    static QString archivoDelPack(const QString& nombre);

    static std::vector<SeccionDeStickers> secciones(const QStringList& misStickers, const QStringList& favoritos);
    static MedidaDeGrilla medirGrilla(double ancho);

    // Asks the controller for the collection (once per controller). Without a picker the
    // add button picks nothing.
    StickerPickerSheet(WorkspaceController* controller, bool embebido, std::shared_ptr<ElegidorDeImagenes> elegidor,
                       QWidget* parent = nullptr);
    ~StickerPickerSheet() override;

    bool ocupado() const { return _ocupado; }

    void _agregar();
    void _mandarDelPack(const QString& nombre);
    void _opciones(const QString& url);
    void _confirmarQuitar(const QString& url);

Q_SIGNALS:
    // The stored URL of the sticker to send.
    void alElegir(const QString& url);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    void reconstruir();
    void alCambiarElControlador();
    void setOcupado(bool ocupado);
    QWidget* titulo(const QString& texto, std::optional<NombreDeIcono> icono = std::nullopt);
    QWidget* grilla(const SeccionDeStickers& seccion);
    QWidget* vacio();

    QPointer<WorkspaceController> controller_;
    std::shared_ptr<ElegidorDeImagenes> elegidor_;
    bool embebido_;
    bool _ocupado = false;
    QStringList vistos_;
    QStringList favoritosVistos_;
    bool construido_ = false;

    QToolButton* agregar_ = nullptr;
    QWidget* anillo_ = nullptr;
    QScrollArea* lista_ = nullptr;
    QVBoxLayout* contenido_ = nullptr;
};

}  // namespace tolvan
