// Where the program's data tree is.
//
// The program reads every data file relative to the current folder, so at start it enters the
// folder that holds the tree: the folder named on the command line when there is one; otherwise
// the current folder, then the tree the run script (scripts/run.sh) generates beside the build,
// <program folder>/../data. A folder holds the tree when it has the locations catalogue.
#pragma once

#include <string>
#include <vector>

struct DataTreeSearch {
    std::string found;               // absolute; empty when no folder looked at holds the tree
    std::vector<std::string> looked; // the folders looked at, in order, each with its origin
};

bool HoldsDataTree(const std::string& folder);

// named: the folder given on the command line, or empty. Relative paths are taken from
// currentFolder.
DataTreeSearch FindDataTree(const std::string& named, const std::string& currentFolder,
                            const std::string& programFolder);

// Where the tree was looked for and how to make it.
std::string MissingDataTreeText(const DataTreeSearch& search);

// Finds the tree and enters its folder. When no folder holds it, the text above goes into a
// message box and to standard error, and the result is false.
bool EnterDataTree(const std::string& named);
