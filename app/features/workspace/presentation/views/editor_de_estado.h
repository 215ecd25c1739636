#pragma once

// The editor of a custom availability option: its name, its colour (by swatch, on the wheel,
// by brightness or as a "#RRGGBB" code) and a live preview of how the others will see it. It
// follows the sections controller (the save button while a write runs, the controller's error
// text) and writes through `createAvailability` / `updateAvailability`. Both fields are checked
// only when saving; a failed check sends nothing.

#include "core/ui/selectores/color_wheel.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/availability.h"

#include <QColor>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <array>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tolvan {

class MobileWorkspaceController;
class UserAvatar;

inline constexpr int kLargoDeNombreDeEstado = 32;
inline constexpr double kBrilloMinimo = 0.1;

// The name's check: "Escribí un nombre." for a blank name, "Ese nombre ya existe." when
// another option (built-in ones too; the edited one, by id, does not count) has the trimmed
// name, compared lower-cased; nothing when it passes.
std::optional<QString> errorDeNombreDeEstado(const QString& texto, const std::vector<AvailabilityOption>& opciones,
                                             const std::optional<QString>& editadaId);
// The code's check: "Usá el formato #RRGGBB." unless `colorFromHex` reads it.
std::optional<QString> errorDeCodigoDeEstado(const QString& texto);
// The colour a typed code gives; a grey keeps the hue of `actual`. Nothing when it does not
// parse.
std::optional<ColorHsv> colorDeCodigoTecleado(const QString& texto, const ColorHsv& actual);
// Where the editor starts: the option's colour, or the accent at full brightness for a new
// option or one whose colour is not a code.
ColorHsv colorInicialDeEstado(const std::optional<AvailabilityOption>& option, const QColor& acento);
// The brightness the slider shows: the value, never below 0.1.
double brilloDeEstado(const ColorHsv& color);
// The preview as one accessible label.
QString textoDeMuestraDeEstado(const QString& usuario, const QString& nombre, const ColorHsv& color);
// The swatches, in order: green, blue, red, orange, magenta, yellow and a grey.
std::array<QColor, 7> muestrasDeEstado(const TolvanColors& colores);

class _CreateStatus final : public QWidget {
    Q_OBJECT

public:
    _CreateStatus(MobileWorkspaceController& controller, std::optional<AvailabilityOption> option,
                  QWidget* parent = nullptr);
    ~_CreateStatus() override;

    ColorHsv hsv() const { return _hsv.value_or(ColorHsv{}); }
    // Checks both fields and, when they pass, writes; `guardado` follows a write that
    // succeeded while the editor is still shown.
    QCoro::Task<void> guardar();

Q_SIGNALS:
    void guardado();
    // The bar's back or close button.
    void alCerrar();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* construirBarra(bool esPagina);
    QWidget* construirNombre();
    QWidget* construirMuestra();
    QWidget* construirColores();
    QWidget* construirCodigo();
    void _onNameChanged();
    void _onHexChanged(const QString& texto);
    void _setHsv(const ColorHsv& color);
    void mostrarColor();
    void seguirAlController();
    QString nombreDelUsuario() const;

    MobileWorkspaceController& controller_;
    std::optional<AvailabilityOption> option_;
    std::optional<ColorHsv> _hsv;
    QLineEdit* _name = nullptr;
    QLineEdit* _hex = nullptr;
    QLabel* contador_ = nullptr;
    QLabel* errorDeNombre_ = nullptr;
    QLabel* errorDeCodigo_ = nullptr;
    UserAvatar* avatar_ = nullptr;
    QWidget* muestra_ = nullptr;
    QLabel* nombreEnMuestra_ = nullptr;
    std::vector<QAbstractButton*> muestras_;
    ColorWheel* rueda_ = nullptr;
    QSlider* brillo_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* guardar_ = nullptr;
};

// Opens the editor (a new option without `option`) as a 480-wide dialog on wide windows, as a
// page otherwise, above whatever is open; completes when it closes.
QCoro::Task<void> abrirEditorDeEstado(QWidget* contexto, MobileWorkspaceController& controller,
                                      std::optional<AvailabilityOption> option);

}  // namespace tolvan
