// Feeds one input as the text of a project-file item line to every item kind. Any input must
// read without harm, and what an item writes must read back to the same line.
#include "FuzzEntry.h"
#include "SchematicItems.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void checkLine(qb::SchematicItem& item, qb::SchematicItem& copy, const std::string& line)
{
    item.fromLine(line.c_str());
    const std::string written = item.toLine();
    if (copy.fromLine(written.c_str()) != 0 || copy.toLine() != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader hands over text up to the line end; a NUL ends it as well.
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::string text = line.substr(0, line.find('\0'));

    qb::WireItem wire(0, 0, 0, 0), wireCopy(0, 0, 0, 0);
    checkLine(wire, wireCopy, text);
    qb::GroundItem ground(0, 0), groundCopy(0, 0);
    checkLine(ground, groundCopy, text);
    for (qb::ItemKind kind :
         {qb::ItemKind::Resistor, qb::ItemKind::Capacitor, qb::ItemKind::Inductor, qb::ItemKind::Source}) {
        qb::PartItem part(kind), partCopy(kind);
        checkLine(part, partCopy, text);
    }
    qb::DriverRegistry registry;
    qb::DriverItem driver(&registry), driverCopy(&registry);
    checkLine(driver, driverCopy, text);
    return 0;
}
