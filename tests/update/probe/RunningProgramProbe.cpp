// Prints the program the updater's install would replace. A test starts this through PATH from
// another working folder, as a desktop entry or a terminal does, and compares.
#include "update/Updater.h"

#include <iostream>

int main()
{
    const auto options = mup::update::Updater::withDefaults ({});
    std::cout << options.executableFile.getFullPathName() << std::endl;
    return 0;
}
