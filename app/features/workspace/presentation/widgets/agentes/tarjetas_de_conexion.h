#pragma once

// The cards of the connect sheet: the link just created with the steps to paste it, the
// single-use code with its countdown, and the key it was exchanged for with everything an
// agent needs to reach the MCP endpoint.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "features/workspace/domain/models/acceso_delegado.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvan {

class BotonOcupado;

class TarjetaDeLinkCreado : public QWidget {
    Q_OBJECT
public:
    explicit TarjetaDeLinkCreado(const LinkDeAgente& link, QWidget* parent = nullptr);
};

class TarjetaDeCodigo : public QWidget {
    Q_OBJECT
public:
    TarjetaDeCodigo(const CodigoDeAgente& codigo, Clock& reloj, QWidget* parent = nullptr);

    // Follows the time left: the countdown, the struck-through code once expired, "Copiar"
    // and the way to use it without installing anything only while valid.
    void actualizar();
    void setCanjeando(bool canjeando);
    bool vencido() const { return vencido_; }
    QString cuentaRegresivaMostrada() const;

Q_SIGNALS:
    void usarSinInstalar();

private:
    CodigoDeAgente codigo_;
    Clock& reloj_;
    bool vencido_ = false;
    QLabel* texto_ = nullptr;
    QLabel* reloj_icono_ = nullptr;
    QLabel* cuenta_ = nullptr;
    QPushButton* copiar_ = nullptr;
    QWidget* sinInstalar_ = nullptr;
    QPushButton* usar_ = nullptr;
};

class TarjetaDeLlave : public QWidget {
    Q_OBJECT
public:
    TarjetaDeLlave(const AccesoDelegado& acceso, const QString& llave, QWidget* parent = nullptr);
    // The ready command shown, or nothing when the key could not be put in one safely.
    const std::optional<QString>& comando() const { return comando_; }

private:
    std::optional<QString> comando_;
};

}  // namespace tolvan
