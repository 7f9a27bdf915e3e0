#include "DodedaZid/Compiler/NumberLists.h"

namespace DodedaZid {

std::vector<double> numberElements(const JSONValue* value) {
    std::vector<double> numbers;
    if (!value || !value->isArray())
        return numbers;
    for (const auto& element : *value->arrayValue())
        if (const auto number = element.numberValue())
            numbers.push_back(*number);
    return numbers;
}

} // namespace DodedaZid
