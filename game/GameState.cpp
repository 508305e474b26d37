/*
 * Builds the exception for a board access outside the grid, naming the cell in its text.
 */
#include "GameState.h"

namespace dotrun {

BoardFault::BoardFault(int column, int row)
    : std::out_of_range("board access outside the grid at column " + std::to_string(column) + ", row " +
                        std::to_string(row)),
      column_(column), row_(row)
{}

}  // namespace dotrun
