#pragma once

// The header row of the desktop boards and its buttons: `CabeceraDeTablero` (title, an
// optional line under it, buttons at the right), `BotonPanoramico` (panoramic mode on and
// off) and `BotonNuevaColumnaDeCabecera` ("Columna").

#include "core/ui/valor_observable.h"

#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QVariantAnimation;

namespace tolvan {

class CabeceraDeTablero : public QWidget {
    Q_OBJECT

public:
    struct Datos {
        QWidget* titulo = nullptr;
        std::optional<QString> bajada;
        std::vector<QWidget*> botones;
        bool compacta = true;
    };

    explicit CabeceraDeTablero(Datos datos, QWidget* parent = nullptr);

    // Compact: 12 px left and right, 4 top and bottom, no line under the title; otherwise 24,
    // 12, 16 and 12. The change is animated (duracionPanoramica).
    void setCompacta(bool compacta);
    bool compacta() const { return compacta_; }
    QLabel* bajada() const { return bajada_; }
    QWidget* titulo() const { return titulo_; }
    // Shows another title (the old one is deleted).
    void setTitulo(QWidget* titulo);

    // The padding of each form: left, top, right, bottom.
    static QMargins relleno(bool compacta);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void aplicarRelleno(const QMargins& m);

    QWidget* fila_;
    QHBoxLayout* capas_;
    QVBoxLayout* columna_;
    QWidget* titulo_ = nullptr;
    QLabel* bajada_ = nullptr;
    bool compacta_;
    QVariantAnimation* animacion_;
};

class BotonPanoramico : public QToolButton {
    Q_OBJECT

public:
    explicit BotonPanoramico(ValorObservable<bool>& panoramico, QWidget* parent = nullptr);

private:
    void mostrar(bool encendido);

    ValorObservable<bool>& panoramico_;
};

class BotonNuevaColumnaDeCabecera : public QPushButton {
    Q_OBJECT

public:
    explicit BotonNuevaColumnaDeCabecera(const QString& clave, QWidget* parent = nullptr);
};

}  // namespace tolvan
