// The fixed parts of the board picture, drawn once at start-up.
#ifndef VIEW_BOARD_H
#define VIEW_BOARD_H

void view_draw_title(void);
void view_draw_board(void);
void view_draw_leds(void);
void view_draw_chips(void);
void view_draw_cpld(void);
void view_draw_dip(void);
void view_draw_edge(void);
void view_draw_progress_frame(void);

#endif
