namespace quorvane {}
