#include "LectureEvenements.h"

// Placeholder until the card link and the memory transfer are in: every
// operation fails, so the viewer reports a read failure.
namespace {
class AccesAbsent final : public AccesEvenements
{
public:
    int initLiaison(int, int, const QByteArray &) override { return 2; }
    int litBloc(int, QByteArray &) override { return 1; }
    int litMemoireTerminal(QByteArray &) override { return 1; }
};
} // namespace

std::unique_ptr<AccesEvenements> AccesProgrammateur(SerialControl &)
{
    return std::make_unique<AccesAbsent>();
}
