// The DIP switches' labels as the board prints them: switches 1-4 name the
// card's candidate bases, 5 and 6 its page-frame segments. The board
// picture and the fault report name a switch by these.
#ifndef CARD_DIP_SWITCHES_H
#define CARD_DIP_SWITCHES_H

enum { DIP_SWITCHES = 6 };

// Switch 1 first: DIP_SWITCH_LABELS[0] is switch 1.
extern const char* const DIP_SWITCH_LABELS[DIP_SWITCHES];

#endif
