#include "DodedaZid/Documents/ProjectInitNeighbours.h"

namespace DodedaZid::ProjectInit {

namespace {

Neighbours& installed() {
    static Neighbours operations;
    return operations;
}

} // namespace

const Neighbours& neighbours() {
    return installed();
}

void install(Neighbours operations) {
    installed() = std::move(operations);
}

} // namespace DodedaZid::ProjectInit
