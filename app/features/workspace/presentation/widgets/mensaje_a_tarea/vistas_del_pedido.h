#pragma once

// The small views of the sheet's request form: the selector of a team or a person, the list
// that unfolds under it and its rows, a line of the summary of what the request leaves
// behind, the quoted message and the "Desde" pill of the team the request comes from. Like the sheet's other controls they hold no state of the sheet.

#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_para_equipo.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace tolvan {

// "Desde " and the team's name after its square, in a pill outlined in the divider colour.
class PastillaDesdeEquipo : public QWidget {
    Q_OBJECT
public:
    explicit PastillaDesdeEquipo(const EquipoRef& equipo, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString color_;
    QFont fuente_;
};

// `_Selector`: the chosen value (with a colour square or an icon before it and a detail
// after it) and, unless fixed, an arrow that unfolds the list under it.
class Selector : public QAbstractButton {
    Q_OBJECT
public:
    struct Forma {
        std::optional<QColor> cuadro;
        std::optional<IconoDeHito> icono;
        QString valor;
        QString detalle;
        bool abierto = false;
        bool fijo = false;
        bool compacta = false;
    };
    Selector(Forma forma, QWidget* parent = nullptr);
    bool abierto() const { return forma_.abierto; }
    bool fijo() const { return forma_.fijo; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override {}

private:
    Forma forma_;
};

// `_FilaElegible`: a radio button, an optional colour square, the name and a second line.
class FilaElegible : public FilaConRadio {
    Q_OBJECT
public:
    FilaElegible(const QString& nombre, const QString& segunda, std::optional<QColor> cuadro, bool elegida,
                 QWidget* parent = nullptr);

protected:
    double pintarDelante(QPainter& p, const TolvanColors& c, double x) override;

private:
    std::optional<QColor> cuadro_;
};

// `_RenglonQueQueda`: an icon or a pill, 8 px, and a text that wraps.
class RenglonQueQueda : public QWidget {
    Q_OBJECT
public:
    RenglonQueQueda(QWidget* delante, const QString& texto, QWidget* parent = nullptr);
    QString texto() const { return texto_; }

private:
    QString texto_;
};

// `_MensajeCitadoVista`: the author, where and when, and up to three lines of the text, beside
// an accent bar.
class MensajeCitadoVista : public QWidget {
    Q_OBJECT
public:
    explicit MensajeCitadoVista(const MensajeCitado& citado, QWidget* parent = nullptr);
    // "en <chat> · <hora>", each part left out when empty.
    static QString detalles(const MensajeCitado& citado);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvan
